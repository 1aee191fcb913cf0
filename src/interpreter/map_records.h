// The two record lines of a zone map: P records place a labelled point, L
// records draw a coloured segment.
#pragma once

#include <string_view>

#include "host/files/text_file.h"
#include "interpreter/draw_state.h"

namespace cartrix::interpreter {

enum class PlaceStyle {
  kZoneLabel,  // 80, 200, 80, size 3: a label of a way into another zone
  kPlain,      // 128, 127, 129, size 1
};

void WritePlaceRecord(host::TextFiles& files, int channel, PlaceStyle style, const MapPoint& point,
                      std::string_view label);

void WriteSegmentRecord(host::TextFiles& files, int channel, const MapPoint& from,
                        const MapPoint& to, const Colour& colour);

}  // namespace cartrix::interpreter
