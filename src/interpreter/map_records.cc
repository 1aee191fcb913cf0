// P and L record lines through their templates.
#include "interpreter/map_records.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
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

// Room for a whole segment record, and beyond its end for the fixed-size
// moves below and for the number texts' own room.
constexpr std::size_t kSegmentRoom = 4 * SegmentTexts::kRoom;

// A text of the record before, copied in one move of 32 bytes where it is
// that short (the room behind it takes what lies past its end).
char* CopyKept(char* out, const char* kept, std::size_t length) {
  if (length <= 32) {
    std::memcpy(out, kept, 32);
  } else {
    std::memcpy(out, kept, length);
  }
  return out + length;
}

void Keep(char* kept, const char* text, std::size_t length) {
  if (length <= 32) {
    std::memcpy(kept, text, 32);
  } else {
    std::memcpy(kept, text, length);
  }
}

}  // namespace

// The record's bytes from out, which has kSegmentRoom bytes; gives their end.
char* MakeSegment(char* out, const MapPoint& from, const MapPoint& to, const Colour& colour,
                  SegmentTexts& texts) {
  *out++ = 'L';
  *out++ = ' ';
  if (texts.hasPoint_ && SamePoint(from, texts.pointBits_)) {
    out = CopyKept(out, texts.point_, texts.pointLength_);
  } else {
    out = WritePoint(from, out);
  }
  char* const toStart = Separate(out);
  out = WritePoint(to, toStart);
  texts.pointLength_ = static_cast<std::size_t>(out - toStart);
  Keep(texts.point_, toStart, texts.pointLength_);
  texts.pointBits_[0] = BitsOf(to.first);
  texts.pointBits_[1] = BitsOf(to.second);
  texts.pointBits_[2] = BitsOf(to.third);
  texts.hasPoint_ = true;
  out = Separate(out);
  const int channels[3] = {colour.red.value(), colour.green.value(), colour.blue.value()};
  if (texts.hasColour_ && std::equal(channels, channels + 3, texts.colour_)) {
    return CopyKept(out, texts.colourText_, texts.colourLength_);
  }
  char* const colourStart = out;
  out = host::FormatIntegerTo(colour.red, out);
  out = host::FormatIntegerTo(colour.green, Separate(out));
  out = host::FormatIntegerTo(colour.blue, Separate(out));
  texts.colourLength_ = static_cast<std::size_t>(out - colourStart);
  Keep(texts.colourText_, colourStart, texts.colourLength_);
  std::copy(channels, channels + 3, texts.colour_);
  texts.hasColour_ = true;
  return out;
}

void WriteSegmentRecord(host::TextFiles& files, int channel, const MapPoint& from,
                        const MapPoint& to, const Colour& colour, SegmentTexts& texts) {
  // A chain of segments is written a record per location line, so the line
  // is made whole, as its template "L &, &, &, &, &, &, &, &, &" fills it,
  // and goes out as the one item of a template that is nothing but its
  // place: no template is walked byte by byte and no number text is copied
  // but the ones the last record made already. It is made in the channel's
  // buffer where that has room, else here.
  if (char* const start = files.LineRoom(channel, kSegmentRoom)) {
    files.EndLine(channel, MakeSegment(start, from, to, colour, texts));
    return;
  }
  char line[kSegmentRoom];
  const char* const end = MakeSegment(line, from, to, colour, texts);
  files.FillTemplate(channel, "&", {std::string_view(line, static_cast<std::size_t>(end - line))});
}

}  // namespace cartrix::interpreter
