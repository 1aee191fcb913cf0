// The location handler: three numbers cut out of the report, rounded to whole
// numbers, and joined to the chain while a drawing is active. Reports in the
// game's own shape are read in one pass, eight bytes at a time; any other is
// cut and read by the general rules.
#include "interpreter/location_report.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "host/ending/run_ending.h"
#include "host/numbers/number_parse.h"
#include "host/numbers/number_text.h"
#include "host/text.h"
#include "interpreter/map_records.h"

namespace cartrix::interpreter {

using host::Int16;
using host::Mid;

std::string StripCommas(std::string_view text) {
  std::string stripped;
  stripped.reserve(text.size());
  for (char c : text) {
    if (c != ',') stripped += c;
  }
  return stripped;
}

namespace {

// The first position, searching from start, of the ", " between two numbers;
// 0 when there is none. The report's separators and its closing period
// follow each other, so the three searches of a line together pass over it
// once.
Int16 FindSeparator(std::string_view line, Int16 start) {
  for (std::size_t at = static_cast<std::size_t>(start.value() - 1);
       (at = line.find(',', at)) != std::string_view::npos; ++at) {
    if (at + 1 < line.size() && line[at + 1] == ' ') return Int16(static_cast<long long>(at + 1));
  }
  return 0;
}

// Where ".  " closes the third number, searching from start, in the line as
// if two blanks were appended to it: a period that ends the line (or that only
// a blank follows) closes it too.
Int16 FindNumberEnd(std::string_view line, Int16 start) {
  const std::size_t size = line.size();
  for (std::size_t at = static_cast<std::size_t>(start.value() - 1);
       (at = line.find('.', at)) != std::string_view::npos; ++at) {
    if ((at + 1 == size || line[at + 1] == ' ') && (at + 2 >= size || line[at + 2] == ' ')) {
      return Int16(static_cast<long long>(at + 1));
    }
  }
  return 0;
}

double Coordinate(std::string_view text) {
  // The everyday texts are rounded straight from their digits, commas and all.
  if (const std::optional<double> whole = host::RoundPlainLocation(text)) return *whole;
  return host::RoundLocation(host::ParseNumber(StripCommas(text)));
}

// The one-pass reading. A word holds eight bytes of the line, the first in
// its lowest byte, each turned into its value as a digit by xor with '0': 0
// to 9 for the digits, 10 or more for every other byte.
constexpr std::uint64_t kEachByte = 0x0101010101010101;

// The eight bytes from at; blanks stand for those past end.
std::uint64_t DigitWord(const char* at, const char* end) {
  std::uint64_t word;
  if (end - at >= 8) [[likely]] {
    std::memcpy(&word, at, sizeof word);
  } else {
    char bytes[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::memcpy(bytes, at, static_cast<std::size_t>(end - at));
    std::memcpy(&word, bytes, sizeof word);
  }
  return word ^ ('0' * kEachByte);
}

// How many digits the word begins with, 0 to 8. A byte is no digit when its
// top bit is set or adding 0x76 sets it; a carry out of such a byte may mark
// the bytes above it wrongly, never those below, so the lowest mark is right.
int LeadingDigits(std::uint64_t word) {
  const std::uint64_t marks = (word | (word + 0x76 * kEachByte)) & (0x80 * kEachByte);
  return marks == 0 ? 8 : std::countr_zero(marks) / 8;
}

// The value of the first count (1 to 8) digits of the word: shifted so that
// they stand last behind zeros, then joined pairwise, twice, then once more.
std::uint64_t DigitsValue(std::uint64_t word, int count) {
  std::uint64_t v = word << (8 * (8 - count));
  v = v * 10 + (v >> 8);  // every other byte: two digits' value
  constexpr std::uint64_t kPairs = 0x000000FF000000FF;
  return ((v & kPairs) * (100 + (std::uint64_t{1000000} << 32)) +
          ((v >> 16) & kPairs) * (1 + (std::uint64_t{10000} << 32))) >>
         32;
}

struct Field {
  double value;
  const char* end;  // the first byte after the field's decimals
};

// A number of the report from at as the game writes it, up to end: where it
// ends and the value its text gives. Its text is the field without its last
// decimal (the general cut hands the text over so), read and rounded:
// floor(v + 0.5) for the double v nearest its exact value x. That is
// floor(x + 0.5) here, as in RoundPlainLocation: x has at most three decimals
// and lies below 2^33, so it is no closer to a half-way value than 1/1000
// unless it is one, while v lies within 2^-20 of it.
std::optional<Field> ReadField(const char* at, const char* end) {
  if (at == end) return std::nullopt;
  const bool negative = *at == '-';
  const char* const digitsAt = at + (negative ? 1 : 0);
  std::uint64_t word = DigitWord(digitsAt, end);
  int whole = LeadingDigits(word);
  const char* point = digitsAt + whole;
  if (whole == 8 || point == end) return std::nullopt;
  if (*point != '.') [[unlikely]] {
    // A thousands comma: the word without it, its top byte no digit, must
    // begin with three more digits, and the point must follow them.
    if (*point != ',' || whole == 0 || whole > 3) return std::nullopt;
    const std::uint64_t below = (std::uint64_t{1} << (8 * whole)) - 1;
    word = (word & below) | ((word >> 8) & ~below) | (std::uint64_t{0xFF} << 56);
    if (LeadingDigits(word) != whole + 3) return std::nullopt;
    whole += 3;
    point = digitsAt + whole + 1;
    if (point == end || *point != '.') return std::nullopt;
  }
  if (whole == 0) return std::nullopt;
  const std::uint64_t magnitude = DigitsValue(word, whole);

  // The text keeps count - 1 decimals: the first decides, and the others only
  // whether a negative half goes down.
  const std::uint64_t decimals = DigitWord(point + 1, end);
  const int count = LeadingDigits(decimals);
  if (count == 0 || count > 4) return std::nullopt;
  const auto first = count >= 2 ? static_cast<unsigned>(decimals & 0xFF) : 0u;
  const bool later =
      count >= 3 && ((decimals >> 8) & ((std::uint64_t{1} << (8 * (count - 2))) - 1)) != 0;
  const bool up = (first > 5) | ((first == 5) & (!negative | later));
  // The sign put on without a branch: -0 never comes out, a negative value
  // that rounds to 0 gives +0.
  const std::int64_t sign = -static_cast<std::int64_t>(negative);
  const auto rounded = static_cast<std::int64_t>(magnitude + (up ? 1 : 0));
  return Field{static_cast<double>((rounded ^ sign) - sign), point + 1 + count};
}

bool SeparatorAt(const char* at, const char* end) {
  return end - at >= 2 && at[0] == ',' && at[1] == ' ';
}

}  // namespace

MapPoint ReadReport(std::string_view line, Int16 s) {
  const Int16 c1 = FindSeparator(line, s);
  const Int16 c2 = FindSeparator(line, c1 + 1);
  const Int16 e = FindNumberEnd(line, c2 + 1);
  const std::string_view firstText = Mid(line, s, c1 - s - 1);
  const std::string_view secondText = Mid(line, c1 + 2, c2 - c1 - 3);
  const std::string_view thirdText = Mid(line, c2 + 2, e - c2 - 3);
  MapPoint point;
  point.first = Coordinate(firstText);
  point.second = Coordinate(secondText);
  point.third = Coordinate(thirdText);
  return point;
}

std::optional<MapPoint> ReadEverydayReport(std::string_view line, std::size_t at) {
  if constexpr (std::endian::native != std::endian::little) return std::nullopt;
  if (at > line.size()) return std::nullopt;
  const char* const end = line.data() + line.size();
  const char* field = line.data() + at;
  double values[3];
  for (int i = 0; i < 3; ++i) {
    const std::optional<Field> number = ReadField(field, end);
    if (!number) return std::nullopt;
    values[i] = number->value;
    field = number->end;
    if (i < 2) {
      if (!SeparatorAt(field, end)) return std::nullopt;
      field += 2;
    }
  }
  // The closing period, as the general search finds it in the line with two
  // blanks appended.
  const char* const period = field;
  const std::ptrdiff_t rest = end - period - 1;
  if (rest < 0 || *period != '.' ||
      !(rest == 0 || (period[1] == ' ' && (rest == 1 || period[2] == ' ')))) {
    return std::nullopt;
  }
  return MapPoint{values[0], values[1], values[2]};
}

void HandleLocation(run::RunState& run) {
  const run::Marker& location = run.markers.location;
  if (!location.found()) return;
  DrawState& draw = run.draw;
  const auto at = static_cast<std::size_t>(location.fieldStart.value() - 1);
  if (const std::optional<MapPoint> point = ReadEverydayReport(run.line, at)) {
    draw.current = *point;
  } else {
    draw.current = ReadReport(run.line, location.fieldStart);
  }

  if (draw.mode == DrawMode::kNone) return;
  if (draw.previous) {
    host::CheckBreak(run.host);
    WriteSegmentRecord(run.host.files, run::kStagingChannel, *draw.previous, draw.current,
                       draw.colour, run.segmentTexts);
    run.pendingSegments = true;
  }
  draw.previous = draw.current;
}

}  // namespace cartrix::interpreter
