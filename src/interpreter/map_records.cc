// P and L record lines through their templates.
#include "interpreter/map_records.h"

#include <string>

#include "host/number_text.h"

namespace cartrix::interpreter {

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
  // The nine number texts side by side in one buffer: a chain of segments is
  // written a record per location line.
  char texts[9 * host::kNumberTextRoom];
  std::string_view items[9];
  char* out = texts;
  const auto add = [&](std::size_t place, char* end) {
    items[place] = std::string_view(out, static_cast<std::size_t>(end - out));
    out = end;
  };
  const double coordinates[] = {from.first, from.third, from.second, to.first, to.third, to.second};
  for (std::size_t i = 0; i < 6; ++i) add(i, host::FormatNumberTo(coordinates[i], out));
  add(6, host::FormatIntegerTo(colour.red, out));
  add(7, host::FormatIntegerTo(colour.green, out));
  add(8, host::FormatIntegerTo(colour.blue, out));
  files.FillTemplate(
      channel, "L &, &, &, &, &, &, &, &, &",
      {items[0], items[1], items[2], items[3], items[4], items[5], items[6], items[7], items[8]});
}

}  // namespace cartrix::interpreter
