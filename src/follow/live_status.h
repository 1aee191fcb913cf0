// The live status of a followed log, for viewers that draw the map while the
// player walks: one JSON object on one line, in UTF-8, that following puts
// in place of the last one after each batch of lines (follow/status_file.h). Its fields, in
// this order: format, sequence, following, log, zone, zoneFile, staging,
// stagingBytes, drawing, colour, locations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "follow/location_trail.h"
#include "interpreter/draw_state.h"

namespace cartrix::follow {

// The status file and the name it is written under before it replaces the
// last one, both in the maps folder. Neither can be a zone file (.txt) or
// the staging file.
inline constexpr std::string_view kLiveStatusName = "CARTRIX.JSN";
inline constexpr std::string_view kLiveStatusNewName = "CARTRIXS.TMP";

struct LiveStatus {
  std::uint64_t sequence = 0;  // 1 for the first update of a run
  bool following = true;       // false in the last update
  std::string_view log;        // the log's name as given
  std::string_view zone;       // the current zone
  std::string_view zoneFile;   // its file's name; empty: the zone can have none
  std::string_view staging;    // the staging file's name
  std::uint64_t stagingBytes = 0;
  interpreter::DrawMode drawing = interpreter::DrawMode::kNone;
  interpreter::Colour colour;
  const LocationTrail* trail = nullptr;
};

// The status as one JSON object on one line (the file holds it and CR LF).
// Names are UTF-8 when their bytes are, and otherwise read as Windows-1252.
std::string LiveStatusText(const LiveStatus& status);

// The name of a zone's file as the commit makes it: "QEYNOS.TXT" for a short
// zone, "Forest Ruins 4.txt" for a long one; empty when the zone can have no
// file (the commit would fail with 64).
std::string ZoneFileShownName(std::string_view zone);

}  // namespace cartrix::follow
