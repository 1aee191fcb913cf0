// Location reports: how the three numbers are cut out of the line and
// rounded, the failures of a report cut short, and the chain of segments.
#include "interpreter/location_report.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include "host/numbers/number_text.h"
#include "host/testing/failure_of.h"
#include "host/testing/fake_platform.h"
#include "host/text.h"

namespace cartrix::interpreter {
namespace {

using host::FailureOf;
using host::FakePlatform;
using host::Int16;

constexpr std::string_view kPrefix = "(1354411987)[Sun Dec 02 12:33:07 2012] Your location is ";

class LocationTest : public testing::Test {
 protected:
  void SetUp() override {
    run.host.files.OpenChannel("CARTRIXQ.TMP", run::kStagingChannel, host::ChannelMode::kWrite);
  }
  void Report(std::string_view numbers) {
    run.line = std::string(kPrefix) + std::string(numbers);
    run.markers = run::FindMarkers(run.line);
    HandleLocation(run);
  }
  std::string Staged() {
    run.host.files.CloseAll();
    return fake.Contents("C:\\WORK\\CARTRIXQ.TMP");
  }

  FakePlatform fake;
  run::RunState run{fake};
};

TEST(StripCommas, RemovesEveryComma) {
  EXPECT_EQ(StripCommas("1,234,5.6"), "12345.6");
  EXPECT_EQ(StripCommas(",,"), "");
  EXPECT_EQ(StripCommas("-7"), "-7");
}

TEST_F(LocationTest, CutsAndRoundsTheThreeNumbers) {
  struct Case {
    std::string numbers;
    double first, second, third;
  } cases[] = {
      {"100.25, -20.75, 3000.50.  Your orientation is 12", 100, -21, 3001},
      {"-1,234.56, 56.78, 901.23.  Your orientation is 12.34, your pitch is 0.00", -1234, 57, 901},
      {"1,234.56, 2.51, -2.51.  ", 1235, 3, -2},
      {"0.45, -0.45, 0.55.", 0, 0, 1},
      {"1, 2, 7.5.", 0, 0, 7},
      {"17, 28, 39. ", 1, 2, 3},
      {"abc, xy, z.  ", 0, 0, 0},
      // Grouping commas in every number, and numbers longer than a word.
      {"1,234,567.89, -1,356.88, 12,345,678.91.  Your", 1234568, -1357, 12345679},
      {"123456789012.25, -98765432109.75, 3.00.  x", 123456789012, -98765432110, 3},
      // A number too long for the quick way, commas and all.
      {"0" + std::string(80, ',') + "001.55, 2.00, 3.00.  ", 2, 2, 3},
      // The closing ".  " is looked for only after the second separator.
      {"1.  2, 3, 4.  ", 1, 0, 0},
      {"1, 2, 3.5. x.  ", 0, 0, 4},
  };
  for (const Case& c : cases) {
    Report(c.numbers);
    EXPECT_EQ(run.draw.current.first, c.first) << c.numbers;
    EXPECT_EQ(run.draw.current.second, c.second) << c.numbers;
    EXPECT_EQ(run.draw.current.third, c.third) << c.numbers;
  }
}

TEST_F(LocationTest, AReportCutShortFails) {
  struct Case {
    std::string numbers;
    int failure;
  } cases[] = {
      {"1.00, 2.00", host::kIllegalFunctionCall},             // one separator
      {"1.00, 2.00, 3.00", host::kIllegalFunctionCall},       // no closing period
      {"1.00, 2.00, 3.00. x", host::kIllegalFunctionCall},    // nor a period at the end
      {", 1.00, 2.00, 3.00.  ", host::kIllegalFunctionCall},  // a separator right after the marker
      {"", host::kIllegalFunctionCall},
      {"1E4000, 2, 3.  ", host::kOverflow},
      {"1.00, 2.00, 3.00.", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureOf([&] { Report(c.numbers); }), c.failure) << c.numbers;
  }
}

// A report read the plain way, step by step as the rules go: the separators
// with Find (the closing ".  " in the line with two blanks appended), the
// texts with Mid, their commas stripped, the full reader and the location
// rounding. Gives the failure raised, or the point.
struct Reading {
  int failure = 0;
  MapPoint point;
};
Reading ReadPlainly(const std::string& line, Int16 s) {
  Reading reading;
  reading.failure = FailureOf([&] {
    const Int16 c1 = host::Find(s, line, ", ");
    const Int16 c2 = host::Find(c1 + 1, line, ", ");
    const Int16 e = host::Find(c2 + 1, line + "  ", ".  ");
    const std::string first(host::Mid(line, s, c1 - s - 1));
    const std::string second(host::Mid(line, c1 + 2, c2 - c1 - 3));
    const std::string third(host::Mid(line, c2 + 2, e - c2 - 3));
    const auto coordinate = [](const std::string& text) {
      return host::RoundLocation(host::ParseNumber(StripCommas(text)));
    };
    reading.point = {coordinate(first), coordinate(second), coordinate(third)};
  });
  return reading;
}

// Random report tails, from everyday reports to bytes thrown together, cut
// and read by the handler as they are read the plain way.
TEST_F(LocationTest, CutsAsThePlainReadingDoes) {
  std::mt19937_64 random(7);
  const auto number = [&] {
    std::string text = random() % 3 == 0 ? "-" : "";
    const std::uint64_t whole = random() % 4 == 0 ? random() % 100000000 : random() % 3000;
    std::string digits = std::to_string(whole);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
    text += digits + "." + std::to_string(random() % 10) + std::to_string(random() % 10);
    return text;
  };
  for (int i = 0; i < 100000; ++i) {
    std::string tail;
    if (i % 2 == 0) {
      tail = number() + ", " + number() + ", " + number() + ".  Your orientation is 1.00";
      if (random() % 4 == 0) tail.resize(random() % (tail.size() + 1));
      for (int changes = static_cast<int>(random() % 3); changes > 0 && !tail.empty(); --changes) {
        tail[random() % tail.size()] = "0123456789,. -x"[random() % 15];
      }
    } else {
      for (std::size_t length = random() % 40; length > 0; --length) {
        tail += "0123456789,,.. -x"[random() % 17];
      }
    }
    const std::string line = std::string(kPrefix) + tail;
    run.line = line;
    run.markers = run::FindMarkers(run.line);
    const Reading expected = ReadPlainly(line, run.markers.location.fieldStart);
    ASSERT_EQ(FailureOf([&] { HandleLocation(run); }), expected.failure) << tail;
    if (expected.failure != 0) continue;
    const MapPoint& point = run.draw.current;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(point.first),
              std::bit_cast<std::uint64_t>(expected.point.first))
        << tail;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(point.second),
              std::bit_cast<std::uint64_t>(expected.point.second))
        << tail;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(point.third),
              std::bit_cast<std::uint64_t>(expected.point.third))
        << tail;
  }
}

TEST_F(LocationTest, ADrawingBecomesAChainOfSegments) {
  Report("5.00, 5.00, 5.00.  ");  // not drawing: only the current point moves
  EXPECT_FALSE(run.draw.previous.has_value());
  run.draw.mode = DrawMode::kPath;
  run.draw.colour = Colour{240, 160, 0};
  Report("1.00, 2.00, 3.00.  ");  // starts the chain
  EXPECT_FALSE(run.pendingSegments);
  Report("4.00, 5.00, 6.00.  ");
  EXPECT_TRUE(run.pendingSegments);
  Report("-1.20, 5.00, 6.00.  ");    // rounds to -1: a point like any other
  Report("-1.00, -1.00, -1.00.  ");  // the point -1, -1, -1 too
  Report("7.00, -9.00, 9.00.  ");
  EXPECT_EQ(Staged(),
            "L  1,  3,  2,  4,  6,  5,  240,  160,  0\r\n"
            "L  4,  6,  5, -1,  6,  5,  240,  160,  0\r\n"
            "L -1,  6,  5, -1, -1, -1,  240,  160,  0\r\n"
            "L -1, -1, -1,  7,  9, -9,  240,  160,  0\r\n");
}

}  // namespace
}  // namespace cartrix::interpreter
