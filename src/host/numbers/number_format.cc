// Number to record text: a double in at most 16 significant digits, plain or
// with a "D" exponent, and a 16-bit integer in decimal; both start with a
// blank for zero and positive values and with "-" for negative ones.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/numbers/number_text.h"

namespace cartrix::host {

namespace {

constexpr int kSignificantDigits = 16;
// Whole numbers below this keep every digit and always take the plain form.
constexpr double kWholeDigitsLimit = 1e16;

// "00" to "99", two bytes each.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

void WritePair(char* out, std::uint64_t n) { std::memcpy(out, &kDigitPairs[2 * n], 2); }

// Appends the decimal digits of n, without leading zeros, to out (room up to
// end); the numbers of records mostly have one to four.
char* WriteDigits(char* out, char* end, std::uint64_t n) {
  if (n < 10) {
    *out = static_cast<char>('0' + n);
    return out + 1;
  }
  if (n < 100) {
    WritePair(out, n);
    return out + 2;
  }
  if (n < 1000) {
    *out = static_cast<char>('0' + n / 100);
    WritePair(out + 1, n % 100);
    return out + 3;
  }
  if (n < 10000) {
    WritePair(out, n / 100);
    WritePair(out + 2, n % 100);
    return out + 4;
  }
  return std::to_chars(out, end, n).ptr;
}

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
  const double magnitude = std::fabs(value);
  if (magnitude < kWholeDigitsLimit) {
    // The usual coordinate: its digits are its integer digits (zero of either
    // sign included).
    const auto whole = static_cast<std::uint64_t>(magnitude);
    if (static_cast<double>(whole) == magnitude) {
      *out++ = value < 0 ? '-' : ' ';
      return WriteDigits(out, end, whole);
    }
  }
  *out++ = std::signbit(value) ? '-' : ' ';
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
  const int number = value.value();
  *out++ = number < 0 ? '-' : ' ';
  return WriteDigits(out, out + 6, static_cast<std::uint64_t>(number < 0 ? -number : number));
}

std::string FormatInteger(Int16 value) {
  char text[8];
  return std::string(text, FormatIntegerTo(value, text));
}

}  // namespace cartrix::host
