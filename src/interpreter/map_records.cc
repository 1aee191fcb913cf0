// P and L record lines through their templates.
#include "interpreter/map_records.h"

#include <string>

#include "host/numbers/number_text.h"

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
  char* ends[9];
  ends[0] = host::FormatNumberTo(from.first, texts);
  ends[1] = host::FormatNumberTo(from.third, ends[0]);
  ends[2] = host::FormatNumberTo(from.second, ends[1]);
  ends[3] = host::FormatNumberTo(to.first, ends[2]);
  ends[4] = host::FormatNumberTo(to.third, ends[3]);
  ends[5] = host::FormatNumberTo(to.second, ends[4]);
  ends[6] = host::FormatIntegerTo(colour.red, ends[5]);
  ends[7] = host::FormatIntegerTo(colour.green, ends[6]);
  ends[8] = host::FormatIntegerTo(colour.blue, ends[7]);
  const auto item = [&](std::size_t place) {
    const char* const start = place == 0 ? texts : ends[place - 1];
    return std::string_view(start, static_cast<std::size_t>(ends[place] - start));
  };
  files.FillTemplate(
      channel, "L &, &, &, &, &, &, &, &, &",
      {item(0), item(1), item(2), item(3), item(4), item(5), item(6), item(7), item(8)});
}

}  // namespace cartrix::interpreter
