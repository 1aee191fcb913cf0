// The marker scan: each marker at its first place, both say forms, and the
// start of the text after each marker.
#include "run/markers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>

namespace cartrix::run {
namespace {

struct Expected {
  int begin, beginField, location, end, zone, place, placeField;
};

struct MarkerCase {
  std::string line;
  Expected expected;
};

void PrintTo(const MarkerCase& marker, std::ostream* os) {
  *os << testing::PrintToString(marker.line);
}

// A case is named by its place in the table and the words of its line.
std::string MarkerCaseName(const testing::TestParamInfo<MarkerCase>& info) {
  std::string name(info.index < 10 ? 1 : 0, '0');
  name += std::to_string(info.index);
  std::string_view line = info.param.line;
  if (line.starts_with("(1)[T] ")) line.remove_prefix(7);
  bool gap = true;
  for (const char c : line) {
    const bool word = std::isalnum(static_cast<unsigned char>(c)) != 0;
    if (word && gap) name += '_';
    if (word) name += c;
    gap = !word;
  }
  return line.empty() ? name + "_empty_line" : name;
}

class MarkerTest : public testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerTest, FindsEachMarkerAtItsFirstPlace) {
  const MarkerCase& c = GetParam();
  const MarkerPositions m = FindMarkers(c.line);
  EXPECT_EQ(m.begin.position.value(), c.expected.begin);
  if (c.expected.begin > 0) {
    EXPECT_EQ(m.begin.fieldStart.value(), c.expected.beginField);
  }
  EXPECT_EQ(m.location.position.value(), c.expected.location);
  if (c.expected.location > 0) {
    EXPECT_EQ(m.location.fieldStart.value(), c.expected.location + 19);
  }
  EXPECT_EQ(m.end.position.value(), c.expected.end);
  EXPECT_EQ(m.zone.position.value(), c.expected.zone);
  if (c.expected.zone > 0) {
    EXPECT_EQ(m.zone.fieldStart.value(), c.expected.zone + 19);
  }
  EXPECT_EQ(m.place.position.value(), c.expected.place);
  if (c.expected.place > 0) {
    EXPECT_EQ(m.place.fieldStart.value(), c.expected.placeField);
  }
}

// The read loop lets a line go by unread only when it holds no marker: the
// scan for the needle stops in a line (given with its line end) whenever the
// marker scan finds something in it, and otherwise only for an area notice,
// whose zone marker the marker scan takes back.
TEST_P(MarkerTest, StopsTheSkippingScanExactlyWhenItFindsAMarker) {
  const std::string& line = GetParam().line;
  const MarkerPositions m = FindMarkers(line);
  const bool marked =
      m.begin.found() || m.location.found() || m.end.found() || m.zone.found() || m.place.found();
  const bool notice = line.find("] You have entered ") != std::string::npos;
  const std::string bytes = "\r\n" + line + "\r\n";
  const std::size_t stop = host::FindLineStop(bytes.data(), 2, bytes.size(), kMarkerNeedle);
  EXPECT_EQ(stop < bytes.size(), marked || notice) << line;
}

// Positions count from 1; "(1)[T] " puts the "]" at position 6.
INSTANTIATE_TEST_SUITE_P(
    Lines, MarkerTest,
    testing::Values(
        MarkerCase{"", {0, 0, 0, 0, 0, 0, 0}},
        MarkerCase{"(1)[T] You hit a gnoll for 42 points of crushing damage.",
                   {0, 0, 0, 0, 0, 0, 0}},
        MarkerCase{"(1)[T] You say,\"BEGIN OUTLINE\"", {6, 23, 0, 0, 0, 0, 0}},
        MarkerCase{"(1)[T] You say, \"BEGIN OUTLINE\"", {6, 24, 0, 0, 0, 0, 0}},
        MarkerCase{"(1)[T] You say,\"END OUTLINE\"", {0, 0, 0, 6, 0, 0, 0}},
        MarkerCase{"(1)[T] You say, \"END\"", {0, 0, 0, 0, 0, 0, 0}},
        MarkerCase{"(1)[T] You say, \"brb, dog wants out\"", {0, 0, 0, 0, 0, 0, 0}},
        MarkerCase{"(1)[T] You say,\"ENDING soon\"", {0, 0, 0, 0, 0, 0, 0}},
        MarkerCase{"(1)[T] You say, \"PLACE Gate\"", {0, 0, 0, 0, 0, 6, 24}},
        MarkerCase{"(1)[T] You say,\"PLACE Gate\"", {0, 0, 0, 0, 0, 6, 23}},
        MarkerCase{"(1)[T] Your location is 1.00, 2.00, 3.00.  Your", {0, 0, 6, 0, 0, 0, 0}},
        MarkerCase{"(1)[T] You have entered Qeynos Harbor.", {0, 0, 0, 0, 6, 0, 0}},
        // Case matters, and other channels are not the player's /say.
        MarkerCase{"(1)[T] You say,\"begin outline\"", {0, 0, 0, 0, 0, 0, 0}},
        MarkerCase{"(1)[T] You say to the group, \"BEGIN PATH\"", {0, 0, 0, 0, 0, 0, 0}},
        MarkerCase{"(1)[T] YOU say,\"BEGIN PATH\"", {0, 0, 0, 0, 0, 0, 0}},
        // The classic form wins over an earlier current form.
        MarkerCase{"] You say, \"BEGIN A\"] You say,\"BEGIN B\"", {21, 38, 0, 0, 0, 0, 0}},
        // The first of two places counts.
        MarkerCase{"] You say,\"END \"] You say,\"END \"", {0, 0, 0, 1, 0, 0, 0}},
        // Several markers in one line, each found.
        MarkerCase{"] You say,\"PLACE x\"] Your location is 1, 2, 3.] You have entered Z.",
                   {0, 0, 20, 0, 47, 1, 18}},
        // A marker cut off by the end of the line is no marker.
        MarkerCase{"(1)[T] You say,\"BEGIN", {0, 0, 0, 0, 0, 0, 0}},
        MarkerCase{"(1)[T] You have entered", {0, 0, 0, 0, 0, 0, 0}},
        MarkerCase{"(1)[T] Yo", {0, 0, 0, 0, 0, 0, 0}},
        // The whole prefix and nothing after it.
        MarkerCase{"x] You", {0, 0, 0, 0, 0, 0, 0}},
        // Brackets that do not begin "] You" are passed over, also back to back.
        MarkerCase{"]]] You have entered Z.", {0, 0, 0, 0, 3, 0, 0}},
        // Area notices in the zone sentence are no zone lines; their other
        // markers stay. Only these bytes in this letter case make a notice.
        MarkerCase{"(1)[T] You have entered an area where you may not summon a mount.",
                   {0, 0, 0, 0, 0, 0, 0}},
        MarkerCase{"(1)[T] You have entered an Arena (PvP) area.", {0, 0, 0, 0, 0, 0, 0}},
        MarkerCase{"(1)[T] You have entered  an area where levitation effects do not function.",
                   {0, 0, 0, 0, 0, 0, 0}},
        MarkerCase{"] You have entered an area ] You have entered Z.] Your location is 1, 2, 3.",
                   {0, 0, 49, 0, 0, 0, 0}},
        MarkerCase{"(1)[T] You have entered an Area 51.", {0, 0, 0, 0, 6, 0, 0}},
        MarkerCase{"(1)[T] You have entered An area of peace.", {0, 0, 0, 0, 6, 0, 0}},
        MarkerCase{"(1)[T] You have entered an arena.", {0, 0, 0, 0, 6, 0, 0}},
        MarkerCase{"(1)[T] You have entered an areal.", {0, 0, 0, 0, 6, 0, 0}},
        MarkerCase{"(1)[T] Yours] Your location is 1, 2, 3.", {0, 0, 13, 0, 0, 0, 0}},
        MarkerCase{"] Yo] You say,\"END \"", {0, 0, 0, 5, 0, 0, 0}}),
    MarkerCaseName);

}  // namespace
}  // namespace cartrix::run
