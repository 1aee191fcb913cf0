// The live status file as cartrix --follow writes it: read field by field,
// unknown fields passed over, anything else refused, and written again as
// valid JSON for the page.
#include "live_status.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace cartrix::view {
namespace {

using Json = nlohmann::json;

// One sample status text serves the tests here: it is parsed field by field, parsed and written
// out again, or changed in one spot so that it loses its zone file or is refused. The sample
// carries an unknown field, a name with non-ASCII letters and angle brackets, and a second
// location whose time and heading are null. The changed copies find their spot by text or byte
// offset, so an edit to the sample can shift what they test.
constexpr std::string_view kStatus =
    "{\"format\":1,\"sequence\":17,\"following\":true,\"log\":\"eq2log_Bob.txt\","
    "\"zone\":\"Caf\xC3\xA9 <Pier>\",\"zoneFile\":\"Caf\xC3\xA9 <Pier>.txt\","
    "\"staging\":\"CARTRIXQ.TMP\",\"stagingBytes\":1234,\"drawing\":\"outline\","
    "\"colour\":[0,0,255],\"later\":{\"field\":[1,2]},\"locations\":["
    "{\"point\":[812,-19,42],\"time\":1354411987,\"heading\":12.34},"
    "{\"point\":[846,-19,42],\"time\":null,\"heading\":null}]}\r\n";

TEST(LiveStatus, ReadsEveryFieldAndPassesOverUnknownOnes) {
  LiveStatus status;
  ASSERT_TRUE(ParseLiveStatus(kStatus, status));
  EXPECT_EQ(status.sequence, 17u);
  EXPECT_TRUE(status.following);
  EXPECT_EQ(status.log, "eq2log_Bob.txt");
  EXPECT_EQ(status.zone, "Caf\xC3\xA9 <Pier>");
  EXPECT_EQ(status.zoneFile, "Caf\xC3\xA9 <Pier>.txt");
  EXPECT_EQ(status.stagingBytes, 1234u);
  EXPECT_EQ(status.drawing, "outline");
  // The extra parentheses keep the macro from splitting its arguments at the commas of the array
  // type and its braces.
  EXPECT_EQ(status.colour, (std::array<int, 3>{0, 0, 255}));
  ASSERT_EQ(status.locations.size(), 2u);
  EXPECT_EQ(status.locations[0].point, (std::array<double, 3>{812, -19, 42}));
  // An empty optional is unequal to any number, so this also proves that the time is present.
  EXPECT_EQ(status.locations[0].time, 1354411987.0);
  EXPECT_EQ(status.locations[0].heading, 12.34);
  EXPECT_FALSE(status.locations[1].time);
  EXPECT_FALSE(status.locations[1].heading);
}

TEST(LiveStatus, IsWrittenAgainAsJsonThatHoldsTheSameValues) {
  LiveStatus status;
  ASSERT_TRUE(ParseLiveStatus(kStatus, status));
  std::string out = "{";
  AppendLiveStatusFields(out, status);
  out += "}";
  // The zone holds "<Pier>", so an output without "<" shows that it was escaped, and the parsed
  // value below shows that nothing was lost by it.
  EXPECT_EQ(out.find('<'), std::string::npos);
  const Json json = Json::parse(out);
  EXPECT_EQ(json["zone"], "Caf\xC3\xA9 <Pier>");
  EXPECT_EQ(json["sequence"], 17);
  EXPECT_EQ(json["locations"][0]["point"], Json::parse("[812,-19,42]"));
  EXPECT_EQ(json["locations"][0]["heading"], 12.34);
  EXPECT_TRUE(json["locations"][1]["heading"].is_null());
  EXPECT_EQ(json["colour"], Json::parse("[0,0,255]"));
}

TEST(LiveStatus, ZoneWithoutFileHasAnEmptyName) {
  std::string text(kStatus);
  // The quotes are replaced along with the name, which leaves a JSON null and not the string
  // "null". Searching with ".txt" passes over the zone field, whose value comes first.
  text.replace(text.find("\"Caf\xC3\xA9 <Pier>.txt\""), std::string("\"Caf\xC3\xA9 <Pier>.txt\"").size(),
               "null");
  LiveStatus status;
  ASSERT_TRUE(ParseLiveStatus(text, status));
  EXPECT_EQ(status.zoneFile, "");
}

struct Refused {
  std::string name;
  std::string text;
};

void PrintTo(const Refused& refused, std::ostream* out) { *out << refused.name; }

class RefusedStatus : public testing::TestWithParam<Refused> {};

TEST_P(RefusedStatus, IsNoStatus) {
  LiveStatus status;
  EXPECT_FALSE(ParseLiveStatus(GetParam().text, status));
}

// Cuts from the key through the next comma, so "sequence":17 goes and the rest stays valid JSON.
// This suits a field that is not the last and whose value has no comma; the array of "colour"
// would be cut in half.
std::string Without(std::string_view field) {
  std::string text(kStatus);
  std::string key = "\"";
  key += field;
  key += "\":";
  const std::size_t at = text.find(key);
  const std::size_t comma = text.find(',', at);
  text.erase(at, comma + 1 - at);
  return text;
}

// HalfWritten keeps 80 bytes, which ends inside the zone's string. OtherFormat replaces the first
// 11 bytes, the brace and "format":1, and keeps the rest.
INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedStatus,
    testing::Values(Refused{"Empty", ""}, Refused{"HalfWritten", std::string(kStatus.substr(0, 80))},
                    Refused{"NotAnObject", "[1,2]"},
                    Refused{"OtherFormat", "{\"format\":2" + std::string(kStatus.substr(11))},
                    Refused{"NoSequence", Without("sequence")},
                    Refused{"NoStagingBytes", Without("stagingBytes")},
                    Refused{"NegativeStagingBytes",
                            [] {
                              std::string t(kStatus);
                              // The first "1234" in the sample is the value of stagingBytes, so
                              // the text becomes "stagingBytes":-5.
                              t.replace(t.find("1234"), 4, "-5");
                              return t;
                            }()},
                    Refused{"InvalidUtf8", "{\"format\":1,\"zone\":\"\xE9\"}"}),
    [](const testing::TestParamInfo<Refused>& info) { return info.param.name; });

}  // namespace
}  // namespace cartrix::view
