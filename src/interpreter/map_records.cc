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
  // A chain of segments is written a record per location line, so the line
  // is made here whole, as its template "L &, &, &, &, &, &, &, &, &" fills
  // it, and goes out as the one item of a template that is nothing but its
  // place: no template is walked byte by byte and no number text is copied.
  constexpr std::size_t kItems = 9;
  char line[2 + kItems * (host::kNumberTextRoom + 2)];
  char* out = line;
  *out++ = 'L';
  *out++ = ' ';
  const auto separate = [&out] {
    *out++ = ',';
    *out++ = ' ';
  };
  out = host::FormatNumberTo(from.first, out);
  separate();
  out = host::FormatNumberTo(from.third, out);
  separate();
  out = host::FormatNumberTo(from.second, out);
  separate();
  out = host::FormatNumberTo(to.first, out);
  separate();
  out = host::FormatNumberTo(to.third, out);
  separate();
  out = host::FormatNumberTo(to.second, out);
  separate();
  out = host::FormatIntegerTo(colour.red, out);
  separate();
  out = host::FormatIntegerTo(colour.green, out);
  separate();
  out = host::FormatIntegerTo(colour.blue, out);
  files.FillTemplate(channel, "&", {std::string_view(line, static_cast<std::size_t>(out - line))});
}

}  // namespace cartrix::interpreter
