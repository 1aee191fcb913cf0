// Number text to double. A decimal text becomes an 18-digit integer S and a
// power of ten k; S x 10^k is formed in extended precision, one octal digit of
// k at a time, and rounded once to a double. The radix forms &H and &O give
// 16- or 32-bit integers.
#include "host/numbers/number_parse.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>

#include "host/ending/failure.h"
#include "host/numbers/decimal_powers.h"
#include "host/numbers/number_text.h"

namespace cartrix::host {

namespace {

constexpr std::size_t kWindow = 255;  // characters examined
constexpr int kCountedDigits = 18;    // significant digits that count
constexpr int kExponentLimit = 32767;
// k beyond these bounds overflows or underflows to zero for every S, as at
// the bounds themselves.
constexpr int kLowestScale = -346;
constexpr int kHighestScale = 314;
static_assert(-kLowestScale <= kMaxDecimalScale && kHighestScale <= kMaxDecimalScale);

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The value of a decimal digit; 10 or more for any other byte.
constexpr unsigned DigitOf(char c) { return static_cast<unsigned char>(c) - unsigned{'0'}; }
constexpr char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr std::uint64_t kPowersOfTen[] = {1u,
                                          10u,
                                          100u,
                                          1000u,
                                          10000u,
                                          100000u,
                                          1000000u,
                                          10000000u,
                                          100000000u,
                                          1000000000u,
                                          10000000000u,
                                          100000000000u,
                                          1000000000000u,
                                          10000000000000u,
                                          100000000000000u,
                                          1000000000000000u,
                                          10000000000000000u,
                                          100000000000000000u,
                                          1000000000000000000u};

// S x 10^k with the sign put on; S holds 18 digits. Raises 6 at or above the
// half-way point between the largest double and 2^1024.
double ScaledValue(bool negative, std::uint64_t significand, int k) {
  const std::optional<double> magnitude =
      ToDouble(ScaleByPowerOfTen(Extended::FromInteger(significand), k));
  if (!magnitude) Fail(kOverflow);
  return negative ? -*magnitude : *magnitude;
}

// The characters of a decimal text's window with every blank left out; '\0'
// stands for the end (a NUL byte means nothing in a number either).
class BlankFreeReader {
 public:
  explicit BlankFreeReader(std::string_view window) : window_(window) {}

  char Peek() {
    while (position_ < window_.size() && IsBlank(window_[position_])) ++position_;
    return position_ < window_.size() ? window_[position_] : '\0';
  }
  // Passes over the character Peek gave.
  void Take() { ++position_; }

 private:
  std::string_view window_;
  std::size_t position_ = 0;
};

double ReadDecimal(std::string_view window) {
  BlankFreeReader in(window);

  bool negative = false;
  if (const char c = in.Peek(); c == '+' || c == '-') {
    negative = c == '-';
    in.Take();
  }

  std::uint64_t digits = 0;  // the counted digits
  int counted = 0;
  int wholeDigits = 0;      // integer-part digits from the first non-zero one
  int zerosAfterPoint = 0;  // zeros between the point and a first non-zero digit
  bool anyDigit = false;
  bool nonZero = false;
  bool point = false;
  for (char c = in.Peek();; c = in.Peek()) {
    if (c == '.' && !point) {
      point = true;
    } else if (IsDigit(c)) {
      anyDigit = true;
      if (c != '0' || nonZero) {
        nonZero = true;
        if (counted < kCountedDigits) {
          digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
          ++counted;
        }
        if (!point) ++wholeDigits;
      } else if (point) {
        ++zerosAfterPoint;
      }
    } else {
      break;
    }
    in.Take();
  }

  bool exponentLetter = false;
  int exponent = 0;
  if (const char letter = UpperCase(in.Peek()); letter == 'E' || letter == 'D') {
    exponentLetter = true;
    in.Take();
    bool negativeExponent = false;
    if (const char c = in.Peek(); c == '+' || c == '-') {
      negativeExponent = c == '-';
      in.Take();
    }
    for (char c = in.Peek(); IsDigit(c); c = in.Peek()) {
      exponent = std::min(exponent * 10 + (c - '0'), kExponentLimit);
      in.Take();
    }
    if (negativeExponent) exponent = -exponent;
  }

  double value = 0.0;
  if (nonZero) {
    digits *= kPowersOfTen[kCountedDigits - counted];
    const int k = wholeDigits > 0 ? exponent + wholeDigits - kCountedDigits
                                  : exponent - kCountedDigits - zerosAfterPoint;
    value = ScaledValue(negative, digits, std::clamp(k, kLowestScale, kHighestScale));
  }

  // Of the type suffixes only the integer ones can fail; "#" and "!" change
  // nothing, and whatever follows the number is not looked at.
  if (const char suffix = in.Peek(); suffix == '%' || suffix == '&') {
    const bool plainInteger = anyDigit && !point && !exponentLetter;
    const double lowest = suffix == '%' ? -32768.0 : -2147483648.0;
    const double highest = suffix == '%' ? 32767.0 : 2147483647.0;
    if (!plainInteger || value < lowest || value > highest) Fail(kTypeMismatch);
  }
  return value;
}

int DigitValue(char c, int base) {
  int value = 16;
  if (IsDigit(c)) {
    value = c - '0';
  } else if (const char upper = UpperCase(c); upper >= 'A' && upper <= 'F') {
    value = upper - 'A' + 10;
  }
  return value < base ? value : -1;
}

// The text after the "&". Digits beyond 32 bits wrap around; a type suffix
// after the digits is not examined.
double ReadRadix(std::string_view rest) {
  int base = 8;
  if (!rest.empty()) {
    const char letter = UpperCase(rest.front());
    if (letter == 'H') base = 16;
    if (letter == 'H' || letter == 'O') rest.remove_prefix(1);
  }
  rest = rest.substr(0, kWindow);

  std::size_t position = 0;
  bool negative = false;
  if (position < rest.size() && (rest[position] == '+' || rest[position] == '-')) {
    negative = rest[position] == '-';
    ++position;
  }
  std::uint32_t word = 0;
  for (; position < rest.size(); ++position) {
    const int digit = DigitValue(rest[position], base);
    if (digit < 0) break;
    word = word * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
  }
  if (negative) word = 0u - word;
  // A word whose upper half is clear reads as a signed 16-bit integer.
  if ((word >> 16) == 0) return static_cast<std::int16_t>(word);
  return static_cast<std::int32_t>(word);
}

// Passes over a leading sign; true when it is a minus.
bool TakeSign(const char*& at, const char* end) {
  if (at == end || (*at != '+' && *at != '-')) return false;
  return *at++ == '-';
}

}  // namespace

std::optional<double> ParsePlainNumber(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  const bool negative = TakeSign(at, end);
  std::uint64_t whole = 0;  // all digits as one integer, the point left out
  int digitCount = 0;
  int significant = 0;  // digits from the first non-zero one
  int fraction = -1;    // digits after the point; -1 without point
  for (; at != end; ++at) {
    const char c = *at;
    if (IsDigit(c)) {
      if (++digitCount > kCountedDigits) return std::nullopt;
      whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
      if (whole != 0) ++significant;
      if (fraction >= 0) ++fraction;
    } else if (c == '.' && fraction < 0) {
      fraction = 0;
    } else {
      return std::nullopt;
    }
  }
  if (digitCount == 0) return std::nullopt;
  if (whole == 0) return 0.0;
  // With at most 18 digits none is ignored, and the text's value v is
  // whole x 10^-f exactly (f = fraction, 0 without point). Here |k| <= 36, so
  // the extended product X of S x 10^k is built from two rounded powers and
  // two rounded products: |X - v| <= ((1 + 2^-64)^4 - 1) v < 2^-61.9 v. When
  // no rounding boundary of the doubles (a midpoint m between neighbours)
  // lies that close to v, X rounds to the double nearest v, which one IEEE
  // operation on exact operands gives.
  // - v exact as a double (a whole number below 2^53): its boundaries are at
  //   least 2^-55 v away.
  // - f <= 3 and whole < 2^51: v < 2^51, so its ulp 2^q has q <= -2 and
  //   1 - q >= f. Then 10^f x 2^(1-q) x |v - m| = |whole x 2^(1-q) - odd x
  //   10^f| is an integer, a multiple of 2^f and not 0 (v, with at most 51
  //   significant bits or no finite binary form at all, is no midpoint), so
  //   |v - m| >= 1 / (5^f x 2^(1-q)) > v / (5^f x 2^54) >= v x 2^-60.97.
  // Where intermediate results may be kept wider than a double, the division
  // could round twice; such machines take the extended route.
  const int f = std::max(fraction, 0);
  if (f == 0 && whole < (std::uint64_t{1} << 53)) {
    const double value = static_cast<double>(whole);
    return negative ? -value : value;
  }
  if (FLT_EVAL_METHOD == 0 && f <= 3 && whole < (std::uint64_t{1} << 51)) {
    const double value = static_cast<double>(whole) / static_cast<double>(kPowersOfTen[f]);
    return negative ? -value : value;
  }
  const int k = significant - kCountedDigits - f;
  return ScaledValue(negative, whole * kPowersOfTen[kCountedDigits - significant], k);
}

std::optional<double> RoundPlainLocation(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  const bool negative = TakeSign(at, end);
  std::uint64_t whole = 0;  // the digits before the point
  const char* const wholeStart = at;
  std::ptrdiff_t commas = 0;  // passed over, as if they had been stripped
  for (; at != end; ++at) {
    if (const unsigned digit = DigitOf(*at); digit < 10) {
      whole = whole * 10 + digit;
    } else if (*at == ',') {
      ++commas;
    } else {
      break;
    }
  }
  const std::ptrdiff_t wholeDigits = at - wholeStart - commas;
  std::ptrdiff_t decimals = 0;
  unsigned firstDecimal = 0;
  bool laterDecimals = false;  // a non-zero digit after the first decimal
  if (at != end && *at == '.') {
    for (++at; at != end; ++at) {
      if (const unsigned digit = DigitOf(*at); digit < 10) {
        if (decimals++ == 0) {
          firstDecimal = digit;
        } else {
          laterDecimals |= digit != 0;
        }
      } else if (*at != ',') {
        break;
      }
    }
  }
  const std::ptrdiff_t digits = wholeDigits + decimals;
  if (at != end || digits == 0 || digits > kCountedDigits || decimals > 3 ||
      whole >= (std::uint64_t{1} << 32)) {
    return std::nullopt;
  }
  // Without its commas ParsePlainNumber takes the text and gives v, the
  // double nearest its exact value x = whole + d, where d = 0.ddd are the
  // decimals. The floor of x + 0.5 is whole + 1 when d >= 0.5, and that of
  // -x + 0.5 is -whole - 1 when d > 0.5; otherwise the whole part alone.
  // floor(v + 0.5) is the same:
  // the floor moves only at a half-way value h, which is a double here, so
  // rounding x to v could cross one only by landing on it. But x and h are
  // both multiples of 1/1000, so unless x is h itself |x - h| >= 1/1000,
  // while below 2^33 the rounding moves x by at most 2^-20.
  const bool up =
      negative ? firstDecimal > 5 || (firstDecimal == 5 && laterDecimals) : firstDecimal >= 5;
  const double magnitude = static_cast<double>(whole + (up ? 1 : 0));
  // A negative value that rounds to zero gives +0, as floor(-0.4 + 0.5) does.
  return negative && magnitude != 0 ? -magnitude : magnitude;
}

double ParseNumberText(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() &&
         (text[start] == ' ' || text[start] == '\t' || text[start] == '\n')) {
    ++start;
  }
  if (start < text.size() && text[start] == '&') return ReadRadix(text.substr(start + 1));
  return ReadDecimal(text.substr(start, kWindow));
}

double ParseNumber(std::string_view text) {
  if (const std::optional<double> plain = ParsePlainNumber(text)) return *plain;
  return ParseNumberText(text);
}

}  // namespace cartrix::host
