// The live status file that cartrix --follow keeps in the maps folder: one
// JSON object, replaced after every batch of lines, telling the current zone,
// how much of the staging file belongs to it, the drawing state and the last
// locations.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cartrix::view {

struct LiveLocation {
  std::array<double, 3> point{};  // x, z and height, as records hold them
  std::optional<double> time;
  std::optional<double> heading;
};

struct LiveStatus {
  std::uint64_t sequence = 0;
  bool following = false;
  std::string log;
  std::string zone;
  std::string zoneFile;  // empty when the status names none
  std::string staging;
  std::uint64_t stagingBytes = 0;
  std::string drawing;  // "none", "outline" or "path"
  std::array<int, 3> colour{};
  std::vector<LiveLocation> locations;
};

// Reads the status file's text; false when it is no status of a format this
// viewer knows. Unknown fields are passed over.
bool ParseLiveStatus(std::string_view text, LiveStatus& status);

// Appends the fields of status, as the page reads them, without the braces
// around them.
void AppendLiveStatusFields(std::string& out, const LiveStatus& status);

}  // namespace cartrix::view
