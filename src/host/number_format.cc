// Number to record text: a double in at most 16 significant digits, plain or
// with a "D" exponent, and a 16-bit integer in decimal; both start with a
// blank for zero and positive values and with "-" for negative ones.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "host/number_text.h"

namespace cartrix::host {

namespace {

constexpr int kSignificantDigits = 16;
// Whole numbers below this keep every digit and always take the plain form.
constexpr double kWholeDigitsLimit = 1e16;

// Appends the digits of a magnitude with at most 16 significant digits.
char* WriteMagnitude(char* out, double magnitude) {
  // The 16 digits nearest the exact value, "d.ddddddddddddddde+XX".
  char scientific[32];
  const auto written = std::to_chars(scientific, scientific + sizeof scientific, magnitude,
                                     std::chars_format::scientific, kSignificantDigits - 1);
  char digits[kSignificantDigits];
  digits[0] = scientific[0];
  std::copy(scientific + 2, scientific + 1 + kSignificantDigits, digits + 1);
  // After the digits: "e", the exponent's sign, its digits.
  const char* const exponentSign = scientific + 2 + kSignificantDigits;
  int leadingPower = 0;  // the power of ten of the first digit
  std::from_chars(exponentSign + 1, written.ptr, leadingPower);
  if (*exponentSign == '-') leadingPower = -leadingPower;

  int n = kSignificantDigits;
  while (n > 1 && digits[n - 1] == '0') --n;
  const int e = leadingPower - (n - 1);  // the power of ten of the last digit

  if (e > kSignificantDigits || e < -kSignificantDigits || e + n > kSignificantDigits) {
    *out++ = digits[0];
    if (n > 1) {
      *out++ = '.';
      out = std::copy(digits + 1, digits + n, out);
    }
    *out++ = 'D';
    *out++ = leadingPower < 0 ? '-' : '+';
    const int power = std::abs(leadingPower);
    if (power >= 100) *out++ = static_cast<char>('0' + power / 100);
    *out++ = static_cast<char>('0' + power / 10 % 10);
    *out++ = static_cast<char>('0' + power % 10);
    return out;
  }
  const int p = e + n;  // digits before the point
  if (p <= 0) {
    *out++ = '.';
    out = std::fill_n(out, -p, '0');
    return std::copy(digits, digits + n, out);
  }
  if (p < n) {
    out = std::copy(digits, digits + p, out);
    *out++ = '.';
    return std::copy(digits + p, digits + n, out);
  }
  out = std::copy(digits, digits + n, out);
  return std::fill_n(out, p - n, '0');
}

}  // namespace

char* FormatNumberTo(double value, char* out) {
  char* const end = out + kNumberTextRoom;
  if (value == 0) {
    *out++ = ' ';
    *out++ = '0';
    return out;
  }
  *out++ = std::signbit(value) ? '-' : ' ';
  const double magnitude = std::fabs(value);
  if (magnitude < kWholeDigitsLimit && magnitude == std::floor(magnitude)) {
    // The usual coordinate: its digits are its integer digits.
    return std::to_chars(out, end, static_cast<std::uint64_t>(magnitude)).ptr;
  }
  if (!std::isfinite(magnitude)) {
    // No rule of the run yields these; they are shown as "inf" and "nan".
    return std::to_chars(out, end, magnitude).ptr;
  }
  return WriteMagnitude(out, magnitude);
}

std::string FormatNumber(double value) {
  char text[kNumberTextRoom];
  return std::string(text, FormatNumberTo(value, text));
}

char* FormatIntegerTo(Int16 value, char* out) {
  *out++ = value.value() < 0 ? '-' : ' ';
  const int magnitude = std::abs(static_cast<int>(value.value()));
  return std::to_chars(out, out + 6, magnitude).ptr;
}

std::string FormatInteger(Int16 value) {
  char text[8];
  return std::string(text, FormatIntegerTo(value, text));
}

}  // namespace cartrix::host
