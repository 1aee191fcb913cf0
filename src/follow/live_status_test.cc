// The live status text to the byte: its fields in their order, names and
// labels of any bytes as UTF-8 JSON strings, the locations with their time
// and heading, and the zone file names as the commit makes them.
#include "follow/live_status.h"

#include <gtest/gtest.h>

#include <string>

#include "host/testing/log_line.h"

namespace cartrix::follow {
namespace {

using interpreter::DrawMode;
using interpreter::MapPoint;

TEST(LiveStatus, HoldsEveryFieldInItsOrder) {
  LocationTrail trail;
  // The prefix supplies the leading time that the expected text shows. The point comes from the
  // MapPoint argument and not from the line, which is why 812 appears and not 812.40.
  trail.Record(
      host::testing::LogLinePrefix() +
          "Your location is 812.40, -19.00, 42.00.  Your orientation is 12.34, your pitch is "
          "0.00, and your roll is 0.00",
      MapPoint{812, -19, 42});
  // Without a prefix or an orientation, this line must give null for both time and heading.
  trail.Record("Your location is 846.00, -19.00, 42.00.", MapPoint{846, -19, 42});
  LiveStatus status;
  status.sequence = 17;
  status.log = "eq2log_Bob.txt";
  status.zone = "Qeynos Harbor";
  status.zoneFile = "Qeynos Harbor.txt";
  status.staging = "CARTRIXQ.TMP";
  status.stagingBytes = 1234;
  status.drawing = DrawMode::kOutline;
  status.colour = {0, 0, 255};
  status.trail = &trail;
  // Each point is written first, third, second, so {812, -19, 42} appears as [812,42,-19].
  EXPECT_EQ(LiveStatusText(status),
            "{\"format\":1,\"sequence\":17,\"following\":true,\"log\":\"eq2log_Bob.txt\","
            "\"zone\":\"Qeynos Harbor\",\"zoneFile\":\"Qeynos Harbor.txt\","
            "\"staging\":\"CARTRIXQ.TMP\",\"stagingBytes\":1234,\"drawing\":\"outline\","
            "\"colour\":[0,0,255],\"locations\":["
            "{\"point\":[812,42,-19],\"time\":1354411987,\"heading\":12.34},"
            "{\"point\":[846,42,-19],\"time\":null,\"heading\":null}]}");
}

// Leaves stagingBytes and trail at their defaults, so it also pins the output for a null trail: an
// empty array, not null.
TEST(LiveStatus, TheLastUpdateAndAStartWithoutLocations) {
  LiveStatus status;
  status.sequence = 1;
  status.following = false;
  status.log = "LOG.TXT";
  status.zone = "Unknown0";
  status.zoneFile = "UNKNOWN0.TXT";
  status.staging = "CARTRIXQ.TMP";
  status.drawing = DrawMode::kPath;
  status.colour = {240, 160, 0};
  EXPECT_EQ(LiveStatusText(status),
            "{\"format\":1,\"sequence\":1,\"following\":false,\"log\":\"LOG.TXT\","
            "\"zone\":\"Unknown0\",\"zoneFile\":\"UNKNOWN0.TXT\",\"staging\":\"CARTRIXQ.TMP\","
            "\"stagingBytes\":0,\"drawing\":\"path\",\"colour\":[240,160,0],\"locations\":[]}");
}

// The text of the "zone" field for a zone name of these bytes.
std::string ZoneField(std::string_view zone) {
  LiveStatus status;
  status.zone = zone;
  const std::string text = LiveStatusText(status);
  // The 7 is the length of the key with its quotes and colon, so the result begins at the value's
  // opening quote.
  const std::size_t start = text.find("\"zone\":") + 7;
  // The end marker cannot match inside the name, because a quote in the name is written with a
  // backslash before it.
  return text.substr(start, text.find(",\"zoneFile\"") - start);
}

TEST(LiveStatus, NamesOfAnyBytesAreJsonStringsInUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"Sanctum: Lost Halls", "\"Sanctum: Lost Halls\""},
      {"Stormwind' Guild Hall", "\"Stormwind' Guild Hall\""},
      {"The \"Quoted\" Keep", "\"The \\\"Quoted\\\" Keep\""},
      {"Back\\slash", "\"Back\\\\slash\""},
      {"Caf\xE9 Pier", "\"Caf\xC3\xA9 Pier\""},              // Windows-1252
      {"Zo\xC3\xAB's Rest", "\"Zo\xC3\xAB's Rest\""},          // UTF-8 as is
      {"\x80uro \x9F", "\"\xE2\x82\xACuro \xC5\xB8\""},        // the code page's own letters
      {std::string("Tab\there\x01\x1F\0", 11), "\"Tab\\u0009here\\u0001\\u001f\\u0000\""},
      {"Line\r\nend", "\"Line\\u000d\\u000aend\""},
      {"", "\"\""},
  };
  for (const auto& [zone, field] : cases) {
    EXPECT_EQ(ZoneField(zone), field) << zone;
  }
}

TEST(LiveStatus, CoordinatesAreWholeNumbersWithoutMinusZero) {
  LocationTrail trail;
  // The second coordinate, 1e15, has 16 digits and so is still written out in full; the negative
  // zero must lose its sign.
  trail.Record("", MapPoint{-0.0, 1e15, -123456789});
  // 1e300 needs more than 17 digits, so it takes the exponent form, and its 17 significant digits
  // show the nearest double, hence the final 1.
  trail.Record("", MapPoint{1e300, -2, 0});
  LiveStatus status;
  status.trail = &trail;
  const std::string text = LiveStatusText(status);
  // The search includes the closing bracket and comma, so extra digits or a fourth coordinate
  // would not match.
  EXPECT_NE(text.find("{\"point\":[0,-123456789,1000000000000000],"), std::string::npos) << text;
  EXPECT_NE(text.find("{\"point\":[1.0000000000000001e+300,0,-2],"), std::string::npos) << text;
}

TEST(LiveStatus, ZoneFilesAreNamedAsTheCommitNamesThem) {
  // The border between short and long is 8 bytes: "Unknown0" is shaped to capitals, while "Forest
  // Ruins 4" keeps its spelling. "a/b/c/d/e" has 9 bytes and never reaches the shaping step, so
  // its empty result has to come from ZoneFileName.
  const std::pair<std::string, std::string> cases[] = {
      {"Qeynos", "QEYNOS.TXT"},            // short: the shaped name
      {"Unknown0", "UNKNOWN0.TXT"},
      {"Forest Ruins 4", "Forest Ruins 4.txt"},  // long: its own spelling
      {"Sanctum: Lost Halls", "Sanctum_ Lost Halls.txt"},
      {"Keep of the Lost.", "Keep of the Lost.txt"},
      {"Caf\xE9 Pier", "Caf\xE9 Pier.txt"},
      {"St. Ann", ""},  // two dots: refused at the commit
      {"A+B", ""},
      {"CON", ""},
      {"a/b/c/d/e", ""},
      {"", ""},
  };
  for (const auto& [zone, file] : cases) {
    EXPECT_EQ(ZoneFileShownName(zone), file) << zone;
  }
}

}  // namespace
}  // namespace cartrix::follow
