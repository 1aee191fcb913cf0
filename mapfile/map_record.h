// One line of a map file read as an L record (a coloured segment) or a P
// record (a labelled point), leniently: the records Cartrix writes and those
// of map packs made by other tools.
#pragma once

#include <string_view>

namespace cartrix::mapfile {

// A point as records hold it: the game's x, z and height, in that order.
struct MapPoint {
  double x = 0;
  double z = 0;
  double height = 0;
};

struct Colour {
  unsigned char red = 0;
  unsigned char green = 0;
  unsigned char blue = 0;
  bool operator==(const Colour&) const = default;
};

struct MapRecord {
  enum class Kind { kSegment, kLabel };
  Kind kind = Kind::kSegment;
  MapPoint from;  // the segment's first end, or the label's point
  MapPoint to;    // the segment's second end
  Colour colour;
  int size = 1;            // label size, 1 to 3
  std::string_view label;  // the label's bytes, a view into the line
};

// Reads line (without its line end) into record. "L" and nine numbers, or "P"
// and seven numbers and the label, which runs to the end of the line, commas
// included; blanks may stand around every number and after the letter, and
// commas separate the fields. Colour values are rounded and kept to 0-255,
// sizes to 1-3. Gives false for any other line.
bool ParseMapRecord(std::string_view line, MapRecord& record);

// True for a line of nothing but blanks and tabs.
bool IsBlankLine(std::string_view line);

}  // namespace cartrix::mapfile
