// P and L record lines through their templates.
#include "interpreter/map_records.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "host/numbers/number_text.h"

namespace cartrix::interpreter {

using host::FormatNumber;
using host::FormatNumberTo;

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

namespace {

std::uint64_t BitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

bool SamePoint(const MapPoint& point, const std::uint64_t bits[3]) {
  return BitsOf(point.first) == bits[0] && BitsOf(point.second) == bits[1] &&
         BitsOf(point.third) == bits[2];
}

char* Separate(char* out) {
  *out++ = ',';
  *out++ = ' ';
  return out;
}

// A point's three texts in record order: first, third, second.
char* WritePoint(const MapPoint& point, char* out) {
  out = FormatNumberTo(point.first, out);
  out = FormatNumberTo(point.third, Separate(out));
  return FormatNumberTo(point.second, Separate(out));
}

}  // namespace

void WriteSegmentRecord(host::TextFiles& files, int channel, const MapPoint& from,
                        const MapPoint& to, const Colour& colour, SegmentTexts& texts) {
  // A chain of segments is written a record per location line, so the line
  // is made here whole, as its template "L &, &, &, &, &, &, &, &, &" fills
  // it, and goes out as the one item of a template that is nothing but its
  // place: no template is walked byte by byte and no number text is copied
  // but the ones the last record made already.
  char line[2 + 3 * SegmentTexts::kRoom];
  char* out = line;
  *out++ = 'L';
  *out++ = ' ';
  if (texts.hasPoint_ && SamePoint(from, texts.pointBits_)) {
    out = std::copy_n(texts.point_, texts.pointLength_, out);
  } else {
    out = WritePoint(from, out);
  }
  char* const toStart = Separate(out);
  out = WritePoint(to, toStart);
  texts.pointLength_ = static_cast<std::size_t>(out - toStart);
  std::copy_n(toStart, texts.pointLength_, texts.point_);
  texts.pointBits_[0] = BitsOf(to.first);
  texts.pointBits_[1] = BitsOf(to.second);
  texts.pointBits_[2] = BitsOf(to.third);
  texts.hasPoint_ = true;
  out = Separate(out);
  const int channels[3] = {colour.red.value(), colour.green.value(), colour.blue.value()};
  if (texts.hasColour_ && std::equal(channels, channels + 3, texts.colour_)) {
    out = std::copy_n(texts.colourText_, texts.colourLength_, out);
  } else {
    char* const colourStart = out;
    out = host::FormatIntegerTo(colour.red, out);
    out = host::FormatIntegerTo(colour.green, Separate(out));
    out = host::FormatIntegerTo(colour.blue, Separate(out));
    texts.colourLength_ = static_cast<std::size_t>(out - colourStart);
    std::copy_n(colourStart, texts.colourLength_, texts.colourText_);
    std::copy(channels, channels + 3, texts.colour_);
    texts.hasColour_ = true;
  }
  files.FillTemplate(channel, "&", {std::string_view(line, static_cast<std::size_t>(out - line))});
}

}  // namespace cartrix::interpreter
