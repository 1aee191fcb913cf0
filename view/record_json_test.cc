// The JSON of records: labels of every odd kind come out as valid JSON whose
// text is the label in UTF-8, and a reading's JSON holds every record once.
#include "record_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "run_cartrix.h"

namespace cartrix::view {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Runs labels and whole readings through the JSON writers and parses the result with
// nlohmann::json, whose parser throws on bad syntax or bad UTF-8. The label cases go through
// ParseMapRecord and AppendLabelJson one at a time. The reading tests write a scratch file, plan
// it with PlanReading from an empty position and gather what WriteRecordsJson hands over piece by
// piece. The callback has to empty the shared string, and what is left in it after the last call
// must be added before parsing.
struct LabelCase {
  std::string name;
  std::string bytes;  // the label as the P record holds it
  std::string text;   // what the page gets, UTF-8
};

void PrintTo(const LabelCase& labelCase, std::ostream* out) { *out << labelCase.name; }

class OddLabel : public testing::TestWithParam<LabelCase> {};

TEST_P(OddLabel, ArrivesAsItsUtf8Text) {
  const LabelCase& c = GetParam();
  mapfile::MapRecord record;
  const std::string line = "P 1, 2, 3, 10, 20, 30, 2, " + c.bytes;
  ASSERT_TRUE(mapfile::ParseMapRecord(line, record));
  std::string out = "[";
  // The brackets make the output a one-element array, so with true the call must put no comma
  // before the label.
  AppendLabelJson(out, record, true);
  out += "]";
  const Json json = Json::parse(out);  // throws on invalid JSON or UTF-8
  // A label is an array: three coordinates at 0 to 2, three color values at 3 to 5, the size at 6
  // and the text at 7.
  EXPECT_EQ(json[0][7].get<std::string>(), c.text);
  EXPECT_EQ(json[0][6].get<int>(), 2);
  EXPECT_EQ(json[0][3].get<int>(), 10);
  // Nothing that could read as markup, whatever the page does with it.
  EXPECT_EQ(out.find('<'), std::string::npos);
  EXPECT_EQ(out.find('>'), std::string::npos);
}

// In BrokenUtf8 no sequence is whole: a lone C3, a cut E2 82, and ED A0 80, which encodes a
// surrogate. The label is then read as Windows-1252, byte by byte, so E2 82 becomes two characters
// of two and three UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Labels, OddLabel,
    testing::Values(
        LabelCase{"Commas", "Bank, north side, upstairs", "Bank, north side, upstairs"},
        LabelCase{"Quotes", "The \"Old\" Mill's door", "The \"Old\" Mill's door"},
        LabelCase{"Markup", "<script>alert(1)</script> & <b>", "<script>alert(1)</script> & <b>"},
        LabelCase{"Backslashes", "C:\\maps\\ \\u0041", "C:\\maps\\ \\u0041"},
        LabelCase{"Windows1252", "Caf\xE9 \x80 \x93 dash \x9F", "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9C dash \xC5\xB8"},
        LabelCase{"ValidUtf8Kept", "Zo\xC3\xAB \xE2\x82\xAC", "Zo\xC3\xAB \xE2\x82\xAC"},
        LabelCase{"BrokenUtf8", "\xC3 and \xE2\x82 and \xED\xA0\x80", "\xC3\x83 and \xC3\xA2\xE2\x80\x9A and \xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        LabelCase{"ControlsDropped", "tab\there\x01\x7F", "tabhere"},
        LabelCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<LabelCase>& info) { return info.param.name; });

TEST(RecordsJson, ReadingHoldsEveryRecordOnceAndTheUnendedLineApart) {
  tests::ScratchFolder folder;
  const fs::path path = folder.run() / "ZONE.TXT";
  tests::WriteBytes(path,
                    "L  812,  42, -19,  846,  42.5, -19,  0,  0,  255\r\n"
                    "junk\r\n"
                    "P  791,  61, -20, 128, 127, 129, 3, Harbor Bank\r\n"
                    "L 1e300, 0, 0, -2.25, 1D+3, 0, 300, -4, 7.6\r\n"
                    "P 5, 6, 7, 1, 2, 3, 1, half");
  const auto file = SharedFile::Open(path);
  ASSERT_NE(file, nullptr);
  ReadPlan plan;
  ASSERT_TRUE(PlanReading(*file, file->Size(), ReadPosition(), plan));
  std::string out;
  std::string sent;
  ASSERT_TRUE(WriteRecordsJson(*file, plan, out, [&] {
    sent += out;
    out.clear();
  }));
  sent += out;
  const Json json = Json::parse(sent);
  // The plan was made for an empty position, so the reading starts at the first byte.
  EXPECT_EQ(json["restart"], true);
  EXPECT_EQ(json["end"], plan.next.end);
  EXPECT_EQ(json["identity"], plan.next.identity);
  // Segments lie flat, nine numbers each, and the junk line leaves no trace. The second record
  // shows the number rules: 1D+3 gives 1000, and the colors 300, -4 and 7.6 become 255, 0 and 8.
  EXPECT_EQ(json["segments"],
            Json::parse("[812,42,-19,846,42.5,-19,0,0,255, 1e300,0,0,-2.25,1000,0,255,0,8]"));
  EXPECT_EQ(json["labels"], Json::parse("[[791,61,-20,128,127,129,3,\"Harbor Bank\"]]"));
  EXPECT_EQ(json["unended"]["segments"], Json::array());
  EXPECT_EQ(json["unended"]["labels"], Json::parse("[[5,6,7,1,2,3,1,\"half\"]]"));
}

TEST(RecordsJson, LargeReadingIsHandedOnInPieces) {
  tests::ScratchFolder folder;
  const fs::path path = folder.run() / "ZONE.TXT";
  std::string bytes;
  for (int i = 0; i < 20000; ++i) {
    bytes += "L " + std::to_string(i) + ", 2, 3, " + std::to_string(i + 1) + ", 5, 6, 7, 8, 9\r\n";
  }
  tests::WriteBytes(path, bytes);
  const auto file = SharedFile::Open(path);
  ReadPlan plan;
  ASSERT_TRUE(PlanReading(*file, file->Size(), ReadPosition(), plan));
  std::string out;
  std::string sent;
  std::size_t largest = 0;
  int pieces = 0;
  ASSERT_TRUE(WriteRecordsJson(*file, plan, out, [&] {
    largest = std::max(largest, out.size());
    ++pieces;
    sent += out;
    out.clear();
  }));
  sent += out;
  EXPECT_GT(pieces, 3);
  EXPECT_LT(largest, 128u * 1024);
  const Json json = Json::parse(sent);
  ASSERT_EQ(json["segments"].size(), 9u * 20000);
  // Record i starts at index 9 * i with i as its first number, so the last of the 20000 shows that
  // no piece was lost or doubled.
  EXPECT_EQ(json["segments"][9 * 19999], 19999);
}

}  // namespace
}  // namespace cartrix::view
