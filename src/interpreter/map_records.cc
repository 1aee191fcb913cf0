// P and L record lines through their templates.
#include "interpreter/map_records.h"

#include <string>

#include "host/number_text.h"

namespace cartrix::interpreter {

using host::FormatInteger;
using host::FormatNumber;

void WritePlaceRecord(host::TextFiles& files, int channel, PlaceStyle style, const MapPoint& point,
                      std::string_view label) {
  const std::string first = FormatNumber(point.first);
  const std::string third = FormatNumber(point.third);
  const std::string second = FormatNumber(point.second);
  files.FillTemplate(channel,
                     style == PlaceStyle::kZoneLabel ? "P &, &, &, 80, 200, 80, 3, &"
                                                     : "P &, &, &, 128, 127, 129, 1, &",
                     {first, third, second, label});
}

void WriteSegmentRecord(host::TextFiles& files, int channel, const MapPoint& from,
                        const MapPoint& to, const Colour& colour) {
  const std::string items[] = {
      FormatNumber(from.first), FormatNumber(from.third), FormatNumber(from.second),
      FormatNumber(to.first),   FormatNumber(to.third),   FormatNumber(to.second),
      FormatInteger(colour.red), FormatInteger(colour.green), FormatInteger(colour.blue),
  };
  files.FillTemplate(channel, "L &, &, &, &, &, &, &, &, &",
                     {items[0], items[1], items[2], items[3], items[4], items[5], items[6],
                      items[7], items[8]});
}

}  // namespace cartrix::interpreter
