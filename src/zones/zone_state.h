// The zone the player is in and the zone whose records the staging file holds.
#pragma once

#include <string>

namespace cartrix::zones {

inline constexpr std::string_view kFirstZone = "Unknown0";

struct ZoneState {
  std::string parsedZone;   // from the last zone line
  std::string currentZone;  // whose records the staging file holds
};

}  // namespace cartrix::zones
