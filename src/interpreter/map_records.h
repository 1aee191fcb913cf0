// The two record lines of a zone map: P records place a labelled point, L
// records draw a coloured segment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/files/text_file.h"
#include "host/numbers/number_text.h"
#include "interpreter/draw_state.h"

namespace cartrix::interpreter {

enum class PlaceStyle {
  kZoneLabel,  // 80, 200, 80, size 3: a label of a way into another zone
  kPlain,      // 128, 127, 129, size 1
};

void WritePlaceRecord(host::TextFiles& files, int channel, PlaceStyle style, const MapPoint& point,
                      std::string_view label);

// The texts of the end point and the colour of the last segment record: the
// next record of a chain begins at that point, mostly in that colour, and
// takes the texts over instead of making them again. Kept by exact value, so
// they serve only a point and a colour that give the same texts.
class SegmentTexts {
 public:
  SegmentTexts() = default;
  // The room of the texts of a point, or of a colour.
  static constexpr std::size_t kRoom = 3 * (host::kNumberTextRoom + 2);

 private:
  friend char* MakeSegment(char*, const MapPoint&, const MapPoint&, const Colour&,
                           SegmentTexts&);

  bool hasPoint_ = false;
  std::uint64_t pointBits_[3] = {};
  std::size_t pointLength_ = 0;
  char point_[kRoom];
  bool hasColour_ = false;
  int colour_[3] = {};
  std::size_t colourLength_ = 0;
  char colourText_[kRoom];
};

void WriteSegmentRecord(host::TextFiles& files, int channel, const MapPoint& from,
                        const MapPoint& to, const Colour& colour, SegmentTexts& texts);

}  // namespace cartrix::interpreter
