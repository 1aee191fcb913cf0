// The live status read back by a JSON parser, as a viewer reads it: for
// names of random bytes and random trails, the text is valid JSON whose
// strings are the names in UTF-8 and whose locations are those recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "follow/live_status.h"
#include "host/names/wide_text.h"

namespace cartrix::follow {
namespace {

// Returns 0 to 23 bytes, so empty names occur too.
std::string RandomBytes(std::mt19937& random) {
  // Mostly the bytes that matter: quotes, backslashes, controls, high bytes.
  static constexpr char kTelling[] = "\"\\\x01\x1F\x7F\x80\x81\x9F\xA0\xC3\xA9\xE2\x82\xAC\xED\xF0";
  std::string bytes;
  const int length = static_cast<int>(random() % 24);
  for (int i = 0; i < length; ++i) {
    // Half the bytes come evenly from all 256 values, the other half from the list. The size less
    // one leaves out the literal's terminator; a zero byte can still come from the first half.
    bytes += random() % 2 == 0 ? static_cast<char>(random() % 256)
                               : kTelling[random() % (sizeof kTelling - 1)];
  }
  return bytes;
}

TEST(LiveStatusJson, ParsesBackToWhatWasRecorded) {
  // The fixed seed gives the same rounds on each run, so a failure can be repeated.
  std::mt19937 random(17);
  for (int round = 0; round < 2000; ++round) {
    const std::string log = RandomBytes(random);
    const std::string zone = RandomBytes(random);
    LocationTrail trail;
    // With 0 to 79 locations and a trail of 64, the rounds cover an empty trail, a partly filled
    // one and one that has overwritten its oldest entries.
    const int locations = static_cast<int>(random() % 80);
    std::vector<std::string> lines;
    std::vector<interpreter::MapPoint> points;
    for (int i = 0; i < locations; ++i) {
      // The cast to int comes before the subtraction because the generator's result is unsigned: 0
      // - 10000 would wrap to a huge positive number.
      const interpreter::MapPoint point{double(int(random() % 20001) - 10000),
                                        double(int(random() % 201) - 100),
                                        double(int(random() % 20001) - 10000)};
      // About a third of the lines have no time, and separately about a third have no heading, so
      // all four combinations reach the trail.
      std::string line = random() % 3 == 0 ? "" : "(" + std::to_string(random() % 2000000000) + ")";
      line += "[x] Your location is ...  ";
      if (random() % 3 != 0) line += "Your orientation is " + std::to_string(random() % 360) + ".25, x";
      trail.Record(line, point);
      lines.push_back(line);
      points.push_back(point);
    }
    // The status only views log, zone and trail, so these must outlive the call that makes the
    // text.
    LiveStatus status;
    status.sequence = static_cast<std::uint64_t>(round) + 1;
    status.following = random() % 2 == 0;
    status.log = log;
    status.zone = zone;
    // The zone can itself be empty, so null is expected whenever the view is empty, whichever way
    // it was chosen.
    status.zoneFile = random() % 2 == 0 ? std::string_view() : std::string_view(zone);
    status.staging = "CARTRIXQ.TMP";
    status.stagingBytes = random();
    status.drawing = static_cast<interpreter::DrawMode>(random() % 3);
    status.colour = {int(random() % 256), int(random() % 256), int(random() % 256)};
    status.trail = &trail;
    const std::string text = LiveStatusText(status);
    ASSERT_TRUE(text.ends_with("}"));
    ASSERT_EQ(text.find_first_of("\r\n"), std::string::npos);  // one line
    const nlohmann::json json = nlohmann::json::parse(text);  // throws when invalid
    ASSERT_EQ(json["format"], 1);
    ASSERT_EQ(json["sequence"], status.sequence);
    ASSERT_EQ(json["following"], status.following);
    ASSERT_EQ(json["log"], host::Utf8FromBytes(log));
    ASSERT_EQ(json["zone"], host::Utf8FromBytes(zone));
    if (status.zoneFile.empty()) {
      ASSERT_TRUE(json["zoneFile"].is_null());
    } else {
      ASSERT_EQ(json["zoneFile"], host::Utf8FromBytes(zone));
    }
    ASSERT_EQ(json["stagingBytes"], status.stagingBytes);
    const char* const kDrawings[] = {"none", "outline", "path"};
    // The cast serves as the index, so this list must follow the numeric order of DrawMode.
    ASSERT_EQ(json["drawing"], kDrawings[static_cast<int>(status.drawing)]);
    ASSERT_EQ(json["colour"], (nlohmann::json{status.colour.red.value(), status.colour.green.value(),
                                               status.colour.blue.value()}));
    const nlohmann::json& shown = json["locations"];
    const std::size_t kept = std::min<std::size_t>(points.size(), LocationTrail::kLength);
    ASSERT_EQ(shown.size(), kept);
    for (std::size_t k = 0; k < kept; ++k) {
      // Entry 0 is the oldest one kept: with 70 points recorded, 64 remain and k = 0 stands for
      // point 6.
      const std::size_t i = points.size() - kept + k;
      ASSERT_EQ(shown[k]["point"],
                (nlohmann::json{points[i].first, points[i].third, points[i].second}));
      std::uint64_t time = 0;
      // The expected time and heading come from the same functions that Record calls, so this
      // checks their way through the trail and the JSON; how lines are parsed is tested with the
      // trail itself.
      if (LineTime(lines[i], &time)) {
        ASSERT_EQ(shown[k]["time"], time);
      } else {
        ASSERT_TRUE(shown[k]["time"].is_null());
      }
      const Heading heading = LineHeading(lines[i]);
      if (heading.length > 0) {
        // Both sides are parsed from decimal text, and the comparison allows a few units in the
        // last place.
        ASSERT_DOUBLE_EQ(shown[k]["heading"].get<double>(), std::stod(std::string(heading.view())));
      } else {
        ASSERT_TRUE(shown[k]["heading"].is_null());
      }
    }
  }
}

}  // namespace
}  // namespace cartrix::follow
