// The five marker texts of a log line and the one scan that finds them all.
#pragma once

#include <string_view>

#include "host/files/line_scan.h"
#include "host/int16.h"

namespace cartrix::run {

// Where a marker stands (from 1; 0 when absent) and where the text after it
// begins.
struct Marker {
  host::Int16 position;
  host::Int16 fieldStart;

  bool found() const { return position.value() > 0; }
};

struct MarkerPositions {
  Marker begin;
  Marker location;
  Marker end;
  Marker zone;
  Marker place;
};

// Finds each marker at its first place in the line. The player's sentences
// are matched in the classic form `] You say,"BEGIN ` and, when that form is
// absent from the line, in the current form `] You say, "BEGIN `. A zone
// marker followed (after any blanks) by "an area " or "an Arena " is an area
// notice, and the line then has no zone marker.
MarkerPositions FindMarkers(std::string_view line);

// What every marker begins with, and what follows that in one of them. A line
// without it holds no marker, so the read loop lets it go by.
extern const host::Needle kMarkerNeedle;

}  // namespace cartrix::run
