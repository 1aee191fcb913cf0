// The trail of locations and what it takes out of a location line.
#include "follow/location_trail.h"

namespace cartrix::follow {
namespace {

constexpr std::string_view kOrientation = "Your orientation is ";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the run of digits at text[at...].
std::size_t Digits(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - at;
}

}  // namespace

// On false, *time is left as it was, so callers must go by the result.
bool LineTime(std::string_view line, std::uint64_t* time) {
  if (line.empty() || line[0] != '(') return false;
  const std::size_t digits = Digits(line, 1);
  // Eighteen digits stay below 10^18, so the sum below cannot overflow 64 bits. The size is tested
  // before the closing parenthesis is read, which covers a line that ends early, such as "(12".
  if (digits == 0 || digits > 18 || line.size() <= 1 + digits || line[1 + digits] != ')') {
    return false;
  }
  std::uint64_t value = 0;
  for (std::size_t i = 1; i <= digits; ++i) value = value * 10 + (line[i] - '0');
  *time = value;
  return true;
}

Heading LineHeading(std::string_view line) {
  Heading heading;
  const std::size_t found = line.find(kOrientation);
  if (found == std::string_view::npos) return heading;
  const std::string_view rest = line.substr(found + kOrientation.size());
  std::size_t at = rest.starts_with('-') ? 1 : 0;
  const std::size_t whole = Digits(rest, at);
  if (whole == 0) return heading;
  std::size_t end = at + whole;
  if (end < rest.size() && rest[end] == '.') {
    const std::size_t fraction = Digits(rest, end + 1);
    if (fraction == 0) return heading;
    end += 1 + fraction;
  }
  // Only a comma, a space or the line's end may follow, so "1e5" is refused while "1,234.00" gives
  // 1.
  if (end < rest.size() && rest[end] != ',' && rest[end] != ' ') return heading;
  // The limit counts the sign and any leading zeros, and keeps the copy within the 24 bytes of
  // Heading::text.
  if (end > 20) return heading;
  // JSON numbers have no leading zeros: "007.5" is 7.5.
  std::size_t skip = 0;
  while (skip + 1 < whole && rest[at + skip] == '0') ++skip;
  std::size_t length = 0;
  if (at == 1) heading.text[length++] = '-';
  // For "-00.25", at is 1 and skip is 1, so copying starts at the second zero and gives "-0.25".
  for (std::size_t i = at + skip; i < end; ++i) heading.text[length++] = rest[i];
  heading.length = length;
  return heading;
}

void LocationTrail::Record(std::string_view line, const interpreter::MapPoint& point) {
  std::size_t slot;
  if (count_ < kLength) {
    slot = (first_ + count_++) % kLength;
  } else {
    // When full, the oldest slot takes the new location and first_ moves on: the 65th goes into
    // slot 0, which then reads as index 63.
    slot = first_;
    first_ = (first_ + 1) % kLength;
  }
  Entry& entry = entries_[slot];
  entry.point = point;
  entry.hasTime = LineTime(line, &entry.time);
  entry.heading = LineHeading(line);
}

}  // namespace cartrix::follow
