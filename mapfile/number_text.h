// Number text of map files and pictures: reading the lenient forms map files
// hold, and writing the shortest text that reads back as the same double, the
// same bytes on every build and locale.
#pragma once

#include <string>
#include <string_view>

namespace cartrix::mapfile {

// Reads a number at the front of text and removes it from there: an optional
// sign, digits with at most one point (digits on at least one side of it), and
// an optional exponent of "E" or "D" in either case, an optional sign and
// digits ("1D+16" is how Cartrix writes huge values). Leaves text as it was and
// gives false when no number stands there or its value lies beyond a double.
inline bool ReadNumber(std::string_view& text, double& value);

// ReadNumber for every form; ReadNumber itself takes whole numbers of up to
// 15 digits, exact in a double and the common case of map files, on a short
// path of its own.
bool ReadAnyNumber(std::string_view& text, double& value);

// Appends the shortest text that reads back as value ("-812", "0.5",
// "1e+16"); zero of either sign is "0".
void AppendNumber(std::string& out, double value);

// Appends value rounded to the given count of decimals (up to 9; halves away
// from zero), trailing zeros and a bare point removed ("12.5", "-3",
// "0.004"); zero of either sign is "0".
void AppendFixed(std::string& out, double value, int decimals);

inline bool ReadNumber(std::string_view& text, double& value) {
  constexpr std::size_t kShortDigits = 15;
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) at = 1;
  const std::size_t first = at;
  long long whole = 0;
  while (at < text.size() && at - first < kShortDigits && text[at] >= '0' && text[at] <= '9') {
    whole = whole * 10 + (text[at] - '0');
    ++at;
  }
  if (at == first) return ReadAnyNumber(text, value);
  if (at < text.size()) {
    const char next = text[at];
    if ((next >= '0' && next <= '9') || next == '.' || next == 'e' || next == 'E' || next == 'd' ||
        next == 'D') {
      return ReadAnyNumber(text, value);
    }
  }
  value = negative ? -static_cast<double>(whole) : static_cast<double>(whole);
  text.remove_prefix(at);
  return true;
}

}  // namespace cartrix::mapfile
