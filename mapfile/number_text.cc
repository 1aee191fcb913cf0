// Reading and writing of number text for map files and pictures.
#include "mapfile/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace cartrix::mapfile {

namespace {

// Turns text into doubles and back through std::from_chars and std::to_chars, which take no notice
// of the locale. The reader first measures how far the number runs, then converts a cleaned copy,
// and changes text and value only on success. The writers append to out, and both have a path
// through whole numbers beside the general one. AppendFixed falls back on AppendNumber when its
// buffer cannot hold the text.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ReadAnyNumber(std::string_view& text, double& value) {
  std::size_t at = 0;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  const std::size_t mantissa = at;
  // Find the number's extent, then convert a copy in the form std::from_chars
  // reads (no "+" sign, "e" for the exponent letter).
  while (at < text.size() && IsDigit(text[at])) ++at;
  std::size_t digits = at - mantissa;
  if (at < text.size() && text[at] == '.') {
    ++at;
    const std::size_t fraction = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    digits += at - fraction;
  }
  // A sign or a point alone is no number; text is still untouched here.
  if (digits == 0) return false;
  std::size_t end = at;
  if (at < text.size() &&
      (text[at] == 'e' || text[at] == 'E' || text[at] == 'd' || text[at] == 'D')) {
    std::size_t exponent = at + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    const std::size_t exponentDigits = exponent;
    while (exponent < text.size() && IsDigit(text[exponent])) ++exponent;
    // The exponent counts only once it has a digit: "7D+x" reads as 7 and leaves "D+x".
    if (exponent > exponentDigits) end = exponent;
  }
  std::string copy;
  copy.reserve(end - mantissa + 1);
  if (negative) copy += '-';
  for (std::size_t i = mantissa; i < end; ++i) {
    const char c = text[i];
    copy += (c == 'd' || c == 'D' || c == 'E') ? 'e' : c;
  }
  double parsed = 0;
  const auto result = std::from_chars(copy.data(), copy.data() + copy.size(), parsed);
  // 1E400 ends here, as std::from_chars reports it out of range.
  if (result.ec != std::errc() || result.ptr != copy.data() + copy.size() ||
      !std::isfinite(parsed)) {
    return false;
  }
  value = parsed;
  text.remove_prefix(end);
  return true;
}

void AppendNumber(std::string& out, double value) {
  if (value == 0) value = 0;  // no "-0"
  char buffer[32];
  std::to_chars_result result;
  // Whole values below 1e15 are exact and fit the integer type. Written as integers they keep
  // plain digits, where the shortest form of 100000 would be "1e+05".
  if (std::abs(value) < 1e15 && value == std::trunc(value)) {
    result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(value));
  } else {
    result = std::to_chars(buffer, buffer + sizeof buffer, value);
  }
  out.append(buffer, result.ptr);
}

void AppendFixed(std::string& out, double value, int decimals) {
  static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  // A count outside 0 to 9 would index past the table; the 0 sends it to the general branch
  // instead.
  const double scaled = decimals >= 0 && decimals <= 9 ? value * kPowers[decimals] : 0;
  // Written as a negated comparison so that NaN comes this way too and does not reach
  // std::llround.
  if (scaled == 0 || !(std::abs(scaled) < 1e15)) {
    // Beyond the whole-number path (and zero, which the path would sign).
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
      AppendNumber(out, value);
      return;
    }
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    // Without a point the zeros belong to the whole part: 1e16 must keep all of its own.
    if (text.find('.') != std::string_view::npos) {
      while (text.back() == '0') text.remove_suffix(1);
      if (text.back() == '.') text.remove_suffix(1);
    }
    if (text == "-0") text = "0";
    out += text;
    return;
  }
  // The common case: the value in units of the last decimal, rounded half
  // away from zero, written as digits with the point put in.
  std::int64_t units = std::llround(scaled);
  // Tested before the sign is written: -0.0004 with 3 decimals rounds to 0 units and must not
  // become "-0".
  if (units == 0) {
    out += '0';
    return;
  }
  if (units < 0) {
    out += '-';
    units = -units;
  }
  char digits[24];
  auto* const end = std::to_chars(digits, digits + sizeof digits, units).ptr;
  std::size_t length = static_cast<std::size_t>(end - digits);
  int fraction = decimals;
  // Drops zeros among the decimals only: 12.5 with 2 decimals is 1250 units, becomes "125" with
  // one decimal left, and is split into "12" and "5".
  while (fraction > 0 && digits[length - 1] == '0') {
    --length;
    --fraction;
  }
  const auto whole = static_cast<std::ptrdiff_t>(length) - fraction;
  // The digits do not reach the point: 0.0042 with 3 decimals is 4 units, whole is -2, and two
  // zeros go between "0." and "4".
  if (whole <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-whole), '0');
    out.append(digits, length);
  } else {
    out.append(digits, static_cast<std::size_t>(whole));
    if (fraction > 0) {
      out += '.';
      out.append(digits + whole, static_cast<std::size_t>(fraction));
    }
  }
}

}  // namespace cartrix::mapfile
