// Number text: reading (values, failures, windows, blanks, suffixes, radix
// forms), record text of doubles and 16-bit integers, the location rounding
// and the colour conversion, and random texts checked against the same
// scaling done in x87 extended arithmetic where `long double` is that format.
#include "host/numbers/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/numbers/number_parse.h"
#include "host/testing/failure_of.h"

namespace cartrix::host {
namespace {

#if defined(__x86_64__) && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define CARTRIX_X87_LONG_DOUBLE 1
#endif

// The property tests run a quarter of their cases under AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRandomScale = 4;
#else
constexpr int kRandomScale = 1;
#endif

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kTrue = std::numeric_limits<double>::denorm_min();

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// The text with its control and high bytes spelled out, for messages.
std::string Shown(std::string_view text) {
  std::string shown = "\"";
  for (unsigned char c : text) {
    if (c >= 32 && c < 127) {
      shown += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      shown += escape;
    }
  }
  return shown + "\"";
}

// The failure number a step raises, 0 for none.
// 0 with "failure" set when the text fails; otherwise its value.
struct Parsed {
  double value = 0;
  int failure = 0;
};
Parsed ParseOrFailure(std::string_view text) {
  Parsed parsed;
  parsed.failure = FailureOf([&] { parsed.value = ParseNumber(text); });
  return parsed;
}

std::string Repeat(char c, int count) { return std::string(static_cast<std::size_t>(count), c); }

TEST(ParseNumberTest, Values) {
  const struct {
    std::string text;
    double value;
  } kCases[] = {
      {"42", 42},
      {"  -12.5", -12.5},
      {"+.5", 0.5},
      {"5.", 5},
      {".5", 0.5},
      {"1.2.3", 1.2},
      {"12,5", 12},
      {"12abc", 12},
      {"000123", 123},
      {"0.000123", 0.000123},
      {"2e-3", 0.002},
      {"1.5D2", 150},
      {"1.5d2", 150},
      {"1e+0005", 100000},
      {"1.5e2.5", 150},
      {"7E", 7},
      {"7E+", 7},
      {"5e-", 5},
      // Nothing that forms a number, and zeros of either sign, give +0.
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"-0", 0},
      {".", 0},
      {"-0.0E5", 0},
      {"-.0e-99999", 0},
      // Blanks.
      {"1 234", 1234},
      {"- 5", -5},
      {"2 E 3", 2000},
      {"\t\n 42", 42},
      {"\r-5", -5},
      {"1\r\n2", 12},
      {"1 . 5 e - 1", 0.15},
      {"\x0B"
       "5",
       0},  // a vertical tab is no blank
      // Bytes from 128 up are never digits or letters.
      {"\xB9", 0},
      {"4\xB2", 4},
      {"1\xC5"
       "2",
       1},
      // Only 18 digits count, without rounding; the ignored ones still place the point.
      {"9007199254740993.0000001", 9007199254740992.0},
      {"9007199254740993", 9007199254740992.0},
      {"12345678901234567890123", 12345678901234567800000.0},
      {"1234567890123456789.5", 1234567890123456780.0},
      // Range ends.
      {"1.7976931348623158E308", kMax},
      {"-1.7976931348623158E308", -kMax},
      {"4.9406564584124654E-324", kTrue},
      {"2.4703282292062328E-324", kTrue},
      {"2.4703282292062327E-324", 0.0},
      {"-2.4703282292062327E-324", -0.0},
      {"-1E-400", -0.0},
      {"1E-99999", 0},
      {"1E-99999999999999999999", 0},
      // Type suffixes.
      {"12#", 12},
      {"12!", 12},
      {"12%", 12},
      {"12 %", 12},
      {"3E2#", 300},
      {"1.5!", 1.5},
      {"-32768%", -32768},
      {"32767%", 32767},
      {"-0%", 0},
      {"12&", 12},
      {"2147483647&", 2147483647},
      {"-2147483648&", -2147483648.0},
      // Radix forms.
      {"&HFF", 255},
      {"&hff", 255},
      {"  &HFF", 255},
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&H7FFF", 32767},
      {"&H10000", 65536},
      {"&HFFFFFFFF", -1},
      {"&HFFFF8000", -32768},
      {"&HFFFF0000", -65536},
      {"&H12345678", 305419896},
      {"&H-1", -1},
      {"&H+F", 15},
      {"&H1G", 1},
      {"&17", 15},
      {"&O17", 15},
      {"&o777", 511},
      {"&-17", -15},
      {"&8", 0},
      {"&O", 0},
      {"&HZ", 0},
      {"&", 0},
      {"&H 1", 0},
      {"&HFF%", 255},  // a suffix after a radix form is not examined
  };
  for (const auto& c : kCases) {
    const Parsed parsed = ParseOrFailure(c.text);
    EXPECT_EQ(parsed.failure, 0) << Shown(c.text);
    EXPECT_EQ(Bits(parsed.value), Bits(c.value))
        << Shown(c.text) << " gave " << parsed.value << ", not " << c.value;
  }
}

TEST(ParseNumberTest, Failures) {
  const struct {
    const char* text;
    int failure;
  } kCases[] = {
      {"1.7976931348623159E308", kOverflow},
      {"1E400", kOverflow},
      {"-1E400", kOverflow},
      {"1E99999", kOverflow},
      {"1E99999999999999999999", kOverflow},
      {"0.0000001E316", kOverflow},
      {"40000%", kTypeMismatch},
      {"-32769%", kTypeMismatch},
      {"1.0%", kTypeMismatch},
      {"7E%", kTypeMismatch},
      {"%", kTypeMismatch},
      {"-%", kTypeMismatch},
      {"2147483648&", kTypeMismatch},
      {"1E2&", kTypeMismatch},
      {".5&", kTypeMismatch},
      // A carriage return is passed over only inside the decimal form, so
      // here the "&" is a suffix after no digit.
      {"\r&HFF", kTypeMismatch},
      // The value is worked out before its suffix is looked at.
      {"1E400%", kOverflow},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ParseOrFailure(c.text).failure, c.failure) << Shown(c.text);
  }
}

TEST(ParseNumberTest, OnlyTheWindowIsExamined) {
  const struct {
    std::string text;
    double value;
  } kCases[] = {
      {Repeat('0', 254) + "7", 7},
      {Repeat('0', 255) + "7", 0},
      {"1" + Repeat(' ', 253) + "2", 12},
      {"1" + Repeat(' ', 254) + "2", 1},
      {"12" + Repeat(' ', 252) + "%", 12},
      // Leading spaces are not counted, a leading carriage return is.
      {Repeat(' ', 300) + "5", 5},
      {"\r" + Repeat('0', 253) + "7", 7},
      {"\r" + Repeat('0', 254) + "7", 0},
      // A radix form counts from the first character after its prefix.
      {"&H" + Repeat('0', 254) + "F", 15},
      {"&H" + Repeat('0', 255) + "F", 0},
      {"&" + Repeat('0', 254) + "7", 7},
      {"&" + Repeat('0', 255) + "7", 0},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Bits(ParseNumber(c.text)), Bits(c.value)) << Shown(c.text);
  }
  // A suffix beyond the window is not seen.
  EXPECT_EQ(ParseOrFailure("1.5" + Repeat(' ', 251) + "%").failure, kTypeMismatch);
  EXPECT_EQ(ParseOrFailure("1.5" + Repeat(' ', 252) + "%").failure, 0);
}

TEST(FormatNumberTest, Texts) {
  const struct {
    double value;
    const char* text;
  } kCases[] = {
      {0.0, " 0"},
      {-0.0, " 0"},
      {5, " 5"},
      {-5, "-5"},
      {123, " 123"},
      {-4567, "-4567"},
      {32767, " 32767"},
      {1234567890123456.0, " 1234567890123456"},
      {9007199254740991.0, " 9007199254740991"},
      {9007199254740994.0, " 9007199254740994"},
      {1e15, " 1000000000000000"},
      {1e16, " 1D+16"},
      {1.5e16, " 1.5D+16"},
      {12345678901234567.0, " 1.234567890123457D+16"},
      {123456789012345678.0, " 1.234567890123457D+17"},
      {0.5, " .5"},
      {-0.25, "-.25"},
      {0.1, " .1"},
      {0.1 + 0.2, " .3"},
      {2.0 / 3.0, " .6666666666666666"},
      {1.0000000000000002, " 1"},
      {1.5, " 1.5"},
      {123.456, " 123.456"},
      {-1234.56, "-1234.56"},
      {123456789012345.6, " 123456789012345.6"},
      {1e-5, " .00001"},
      {1e-15, " .000000000000001"},
      {1e-16, " .0000000000000001"},
      {1e-17, " 1D-17"},
      {1.5e-15, " .0000000000000015"},
      {1.25e-15, " 1.25D-15"},
      {0.1234567890123457, " .1234567890123457"},
      {0.01234567890123456, " 1.234567890123456D-02"},
      {0.09999999999999999, " 9.999999999999999D-02"},
      {1.234567890123e-5, " 1.234567890123D-05"},
      {1e100, " 1D+100"},
      {-1e-100, "-1D-100"},
      {1e308, " 1D+308"},
      {kMax, " 1.797693134862316D+308"},
      {kTrue, " 4.940656458412465D-324"},
      // A discarded part of exactly one half goes to the even digit.
      {1000000000000000.5, " 1000000000000000"},
      {1000000000000001.5, " 1000000000000002"},
  };
  for (const auto& c : kCases) EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;
}

// Whole numbers below 10^16 are written as their digits, with the sign
// character in front; checked against the C library's digits around every
// digit count and the ends of the 32-bit range, and at random.
TEST(FormatNumberTest, WholeNumbersAreTheirDigits) {
  const auto expected = [](double value) {
    char digits[40];
    std::snprintf(digits, sizeof digits, "%.0f", std::fabs(value));
    return std::string(value < 0 ? "-" : " ") + digits;
  };
  std::vector<double> values;
  for (double power = 1; power <= 1e15; power *= 10) {
    for (double near : {power - 1, power, power + 1}) values.push_back(near);
  }
  for (double edge : {2147483647.0, 2147483648.0, 2147483649.0, 4294967295.0, 4294967296.0}) {
    values.push_back(edge);
  }
  std::mt19937_64 random(17);
  for (int i = 0; i < 200000 / kRandomScale; ++i) {
    values.push_back(static_cast<double>(random() >> (11 + random() % 53)));
  }
  for (double value : values) {
    if (value == 0) continue;
    ASSERT_EQ(FormatNumber(value), expected(value)) << value;
    ASSERT_EQ(FormatNumber(-value), expected(-value)) << -value;
  }
}

TEST(FormatIntegerTest, Texts) {
  const struct {
    int value;
    const char* text;
  } kCases[] = {{240, " 240"}, {32767, " 32767"}, {0, " 0"},
                {7, " 7"},     {-1, "-1"},        {-32768, "-32768"}};
  for (const auto& c : kCases) EXPECT_EQ(FormatInteger(Int16(c.value)), c.text);
}

TEST(FormatIntegerTest, EveryValue) {
  for (int value = -32768; value <= 32767; ++value) {
    const std::string digits = std::to_string(value < 0 ? -value : value);
    ASSERT_EQ(FormatInteger(Int16(value)), (value < 0 ? "-" : " ") + digits);
  }
}

TEST(FloorNumberTest, Values) {
  const struct {
    double value, floor;
  } kCases[] = {{2.7, 2},       {-2.1, -3},
                {-0.5, -1},     {7, 7},
                {-0.0, -0.0},   {0.0, 0.0},
                {0.3, 0.0},     {-1e-300, -1},
                {1e300, 1e300}, {-4503599627370495.5, -4503599627370496.0}};
  for (const auto& c : kCases) EXPECT_EQ(Bits(FloorNumber(c.value)), Bits(c.floor)) << c.value;
}

TEST(RoundLocationTest, Values) {
  const struct {
    double value, rounded;
  } kCases[] = {
      {0.49999999999999994, 0.0},
      {0.5, 1},
      {1.5, 2},
      {2.5, 3},
      {-2.5, -2},
      {-1.5, -1},
      {-0.5, 0.0},
      {-0.4, 0.0},
      {-0.0, 0.0},
      {-0.50000000000000011, -1},
      {-0.49999999999999994, 0.0},
      {100.7, 101},
      {-20.2, -20},
      {4503599627370495.5, 4503599627370496.0},
      {-4503599627370495.5, -4503599627370495.0},
      {9007199254740991.0, 9007199254740991.0},
      {9007199254740994.0, 9007199254740994.0},
      {-9223372036854775808.0, -9223372036854775808.0},
      {1e300, 1e300},
  };
  for (const auto& c : kCases) EXPECT_EQ(Bits(RoundLocation(c.value)), Bits(c.rounded)) << c.value;
}

TEST(NumberToInt32Test, Values) {
  EXPECT_EQ(NumberToInt32(0.0), 0);
  EXPECT_EQ(NumberToInt32(-0.0), 0);
  EXPECT_EQ(NumberToInt32(255), 255);
  EXPECT_EQ(NumberToInt32(-1), -1);
  EXPECT_EQ(NumberToInt32(2147483647.0), 2147483647);
  EXPECT_EQ(NumberToInt32(-2147483648.0), std::numeric_limits<std::int32_t>::min());
  // Ties go to the even neighbour.
  EXPECT_EQ(NumberToInt32(2.5), 2);
  EXPECT_EQ(NumberToInt32(3.5), 4);
  EXPECT_EQ(NumberToInt32(-2.5), -2);
  EXPECT_EQ(NumberToInt32(-2147483648.5), std::numeric_limits<std::int32_t>::min());
  for (double outside : {2147483648.0, -2147483649.0, 2147483647.5, 1e10, -1e300}) {
    EXPECT_EQ(FailureOf([&] { (void)NumberToInt32(outside); }), kOverflow) << outside;
  }
}

TEST(LocationNumberTest, TextToStoredValueAndRecordText) {
  const struct {
    const char* text;
    double value;
    const char* record;
  } kCases[] = {
      {"100.2", 100, " 100"},
      {"-20.7", -21, "-21"},
      {"3000.5", 3001, " 3001"},
      {"-2.5", -2, "-2"},
      {"2.5", 3, " 3"},
      {"-0.4", 0, " 0"},
      {"1234.5", 1235, " 1235"},
      {"-1234.5", -1234, "-1234"},
      {"56.7", 57, " 57"},
      {"0.49999999999999994", 0, " 0"},
      {"", 0, " 0"},
  };
  for (const auto& c : kCases) {
    const double stored = RoundLocation(ParseNumber(c.text));
    EXPECT_EQ(stored, c.value) << c.text;
    EXPECT_EQ(FormatNumber(stored), c.record) << c.text;
  }
}

std::int32_t ColourValue(std::string_view word) {
  return NumberToInt32(FloorNumber(ParseNumber(word))) & 255;
}

TEST(ColourWordTest, Values) {
  const struct {
    const char* word;
    std::int32_t value;
  } kCases[] = {
      {"255", 255}, {"256", 0},  {"300", 44},   {"12.7", 12},        {"1.9", 1},
      {"2.9", 2},   {"-1", 255}, {"-0.5", 255}, {"2147483647", 255}, {"-2147483648", 0},
      {"abc", 0},   {"", 0},     {"&HFF", 255}, {"&HFFFF", 255},
  };
  for (const auto& c : kCases) EXPECT_EQ(ColourValue(c.word), c.value) << c.word;
  for (const char* word : {"2147483648", "-2147483649", "1E10"}) {
    EXPECT_EQ(FailureOf([&] { (void)ColourValue(word); }), kOverflow) << word;
  }
}

// ---------------------------------------------------------------------------
// Random texts.

// A random decimal text, with the parts the reading rules look at, kept as
// they were put in.
struct RandomDecimal {
  std::string text;
  bool negative = false;
  std::string mantissa;  // every mantissa digit, in order
  int pointAt = 0;       // mantissa digits before the point
  int exponent = 0;      // signed, its magnitude held at 32767
};

std::string RandomDigits(std::mt19937_64& random, int count) {
  std::string digits;
  for (int i = 0; i < count; ++i) digits += static_cast<char>('0' + random() % 10);
  return digits;
}

RandomDecimal MakeRandomDecimal(std::mt19937_64& random) {
  RandomDecimal made;
  const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
  const auto between = [&](int low, int high) {
    return low + static_cast<int>(random() % static_cast<std::uint64_t>(high - low + 1));
  };

  // Mantissa: 1 to 25 random digits, sometimes after a run of zeros,
  // sometimes led by the digits of a number at the edge of the double range.
  static const char* const kEdges[] = {"17976931348623157", "17976931348623158",
                                       "22250738585072",    "49406564584124654",
                                       "24703282292062327", "9007199254740993"};
  if (chance(8)) made.mantissa = kEdges[random() % std::size(kEdges)];
  if (chance(15)) made.mantissa = Repeat('0', between(1, 30)) + made.mantissa;
  made.mantissa += RandomDigits(random, between(1, 25));
  if (chance(2)) made.mantissa = Repeat('0', between(1, 20));
  const int length = static_cast<int>(made.mantissa.size());
  made.pointAt = chance(60) ? between(0, length) : length;

  // Where the leading digit stands relative to the point.
  const std::size_t first = made.mantissa.find_first_not_of('0');
  const int lead = first == std::string::npos ? 0 : made.pointAt - static_cast<int>(first);

  std::string exponentText;
  if (chance(75)) {
    // Aim at a power of ten for the value: anywhere, near overflow, near the
    // subnormal range, or far beyond both.
    int target = 0;
    switch (random() % 8) {
      case 0:
        target = between(300, 312);
        break;
      case 1:
        target = between(-330, -300);
        break;
      case 2:
        target = between(-20, 20);
        break;
      default:
        target = between(-360, 330);
        break;
    }
    int exponent = target - lead;
    std::string digits = std::to_string(std::abs(exponent));
    if (chance(3)) digits = RandomDigits(random, between(5, 22));  // far out of range
    if (chance(5)) digits = Repeat('0', between(1, 4)) + digits;
    if (chance(3)) digits.clear();  // a letter without digits
    for (char c : digits) made.exponent = std::min(made.exponent * 10 + (c - '0'), 32767);
    const bool negativeExponent = exponent < 0 || (chance(2) && !digits.empty());
    if (negativeExponent) made.exponent = -made.exponent;
    exponentText += "EeDd"[random() % 4];
    if (negativeExponent) {
      exponentText += '-';
    } else if (chance(30)) {
      exponentText += '+';
    }
    exponentText += digits;
  }

  if (chance(45)) {
    made.negative = true;
    made.text += '-';
  } else if (chance(10)) {
    made.text += '+';
  }
  made.text += made.mantissa.substr(0, static_cast<std::size_t>(made.pointAt));
  if (made.pointAt < length || chance(10)) made.text += '.';
  made.text += made.mantissa.substr(static_cast<std::size_t>(made.pointAt));
  made.text += exponentText;
  static const char* const kTails[] = {"", "", "", "#", "!", "x", ",7", "#1", "!E5"};
  made.text += kTails[random() % std::size(kTails)];

  // Blanks anywhere, and blanks the start passes over.
  static const char kBlanks[] = {' ', '\t', '\r', '\n'};
  if (chance(30)) {
    for (int count = between(1, 4); count > 0; --count) {
      const std::size_t at = random() % (made.text.size() + 1);
      made.text.insert(made.text.begin() + static_cast<std::ptrdiff_t>(at), kBlanks[random() % 4]);
    }
  }
  if (chance(10)) made.text.insert(0, Repeat(" \t\n"[random() % 3], between(1, 3)));
  return made;
}

#if defined(CARTRIX_X87_LONG_DOUBLE)
// The same reading rules and scaling, worked in x87 extended arithmetic with
// the powers of ten read by the C library (correctly rounded). Nothing for
// an overflow.
std::optional<double> ReferenceValue(const RandomDecimal& made) {
  static const auto kPowers = [] {
    std::vector<long double> powers(2 * 3 * 8, 1.0L);
    for (int reciprocal = 0; reciprocal < 2; ++reciprocal) {
      for (int place = 0, placeValue = 1; place < 3; ++place, placeValue *= 8) {
        for (int digit = 1; digit < 8; ++digit) {
          const std::string text =
              (reciprocal != 0 ? "1e-" : "1e") + std::to_string(digit * placeValue);
          powers[static_cast<std::size_t>((reciprocal * 3 + place) * 8 + digit)] =
              std::strtold(text.c_str(), nullptr);
        }
      }
    }
    return powers;
  }();

  const std::size_t first = made.mantissa.find_first_not_of('0');
  if (first == std::string::npos) return 0.0;
  std::uint64_t significand = 0;
  for (std::size_t i = first; i < first + 18; ++i) {
    significand =
        significand * 10 +
        (i < made.mantissa.size() ? static_cast<std::uint64_t>(made.mantissa[i] - '0') : 0);
  }
  const int at = static_cast<int>(first);
  int k = at < made.pointAt ? made.exponent + (made.pointAt - at) - 18
                            : made.exponent - 18 - (at - made.pointAt);
  k = std::clamp(k, -346, 314);

  long double product = static_cast<long double>(significand);
  const int reciprocal = k < 0 ? 1 : 0;
  for (int place = 0; place < 3; ++place) {
    const int digit = (std::abs(k) >> (3 * place)) & 7;
    if (digit != 0)
      product *= kPowers[static_cast<std::size_t>((reciprocal * 3 + place) * 8 + digit)];
  }
  if (product >= std::ldexp(2.0L - std::ldexp(1.0L, -53), 1023)) return std::nullopt;
  const double magnitude = static_cast<double>(product);
  return made.negative ? -magnitude : magnitude;
}
#endif

TEST(ParseNumberPropertyTest, AgreesWithTheScalingInX87Extended) {
#if defined(CARTRIX_X87_LONG_DOUBLE)
  std::mt19937_64 random(2024);
  const int count = 3000000 / kRandomScale;
  int overflows = 0, subnormals = 0;
  for (int i = 0; i < count; ++i) {
    const RandomDecimal made = MakeRandomDecimal(random);
    const std::optional<double> expected = ReferenceValue(made);
    const Parsed parsed = ParseOrFailure(made.text);
    if (!expected) {
      ++overflows;
      ASSERT_EQ(parsed.failure, kOverflow) << Shown(made.text);
    } else {
      ASSERT_EQ(parsed.failure, 0) << Shown(made.text);
      ASSERT_EQ(Bits(parsed.value), Bits(*expected))
          << Shown(made.text) << " gave " << parsed.value << ", the reference " << *expected;
      if (*expected != 0 && std::fabs(*expected) < DBL_MIN) ++subnormals;
    }
  }
  // The texts reach both ends of the range.
  EXPECT_GT(overflows, count / 100);
  EXPECT_GT(subnormals, count / 1000);
#else
  GTEST_SKIP() << "long double is not the x87 extended format here";
#endif
}

TEST(ParseNumberPropertyTest, PlainReaderAgreesWithTheFullReader) {
  std::mt19937_64 random(99);
  const auto compare = [](const std::string& text, bool mustBePlain) {
    const std::optional<double> plain = ParsePlainNumber(text);
    if (mustBePlain) {
      EXPECT_TRUE(plain.has_value()) << Shown(text);
    }
    if (!plain) return;
    const double full = ParseNumberText(text);
    EXPECT_EQ(Bits(*plain), Bits(full)) << Shown(text) << " plain " << *plain << ", full " << full;
  };
  const int count = 2000000 / kRandomScale;
  for (int i = 0; i < count; ++i) {
    std::string text;
    const int sign = static_cast<int>(random() % 8);
    if (sign < 3) text += '-';
    if (sign == 3) text += '+';
    int digits = 0;
    if (i % 2 == 0) {
      // Location shaped: up to 7 whole digits and up to 3 decimals.
      digits = static_cast<int>(random() % 8);
      text += RandomDigits(random, digits);
      if (random() % 5 != 0) {
        text += '.';
        const int decimals = static_cast<int>(random() % 4);
        text += RandomDigits(random, decimals);
        digits += decimals;
      }
    } else {
      // Any 1 to 18 digits with a point anywhere or none.
      digits = 1 + static_cast<int>(random() % 18);
      text += RandomDigits(random, digits);
      if (random() % 4 != 0) {
        text.insert(text.size() - random() % static_cast<std::uint64_t>(digits + 1), ".");
      }
    }
    if (digits == 0) text += '0';
    compare(text, true);
    // The same text with one byte changed: whatever the plain reader still
    // takes must read the same.
    text[random() % text.size()] = " .-+0123456789eE#%&\t"[random() % 20];
    compare(text, false);
    if (HasFatalFailure() || HasFailure()) return;
  }
}

// The quick location rounding against the full reader and the rounding of
// its double, bit for bit, on the texts it is meant for (short decimals with
// or without grouping commas, ties, values just off a tie, the edges of its
// range) and on the same texts with a byte changed. The full reader gets the
// text without its commas, as the location report hands it over. The quick
// way must take every plain location text it is shown.
TEST(RoundPlainLocationPropertyTest, AgreesWithTheFullReaderAndRounding) {
  const auto compare = [](const std::string& text, bool mustTake) {
    const std::optional<double> quick = RoundPlainLocation(text);
    if (mustTake) {
      EXPECT_TRUE(quick.has_value()) << Shown(text);
    }
    std::string stripped;
    for (char c : text) {
      if (c != ',') stripped += c;
    }
    const Parsed parsed = ParseOrFailure(stripped);
    if (parsed.failure != 0) {
      EXPECT_FALSE(quick.has_value()) << Shown(text);
      return;
    }
    if (!quick) return;
    const double full = RoundLocation(parsed.value);
    EXPECT_EQ(Bits(*quick), Bits(full)) << Shown(text) << " quick " << *quick << ", full " << full;
  };

  const struct {
    const char* text;
    bool taken;
  } kCases[] = {
      {"1454.4", true},
      {"-356.8", true},
      {"383.7", true},
      {"2.5", true},
      {"-2.5", true},
      {"-2.51", true},
      {"-2.500", true},
      {"-2.501", true},
      {"0.5", true},
      {"-0.5", true},
      {"-0.4", true},
      {"-0", true},
      {"+7.5", true},
      {"5.", true},
      {".5", true},
      {"-.6", true},
      {"4294967295.999", true},
      {"-4294967295.5", true},
      {"4294967296", false},
      {"1.2345", false},
      {"000000000000000001.5", false},
      {"00000000000000001.5", true},
      {"", false},
      {"-", false},
      {".", false},
      {"1.2.3", false},
      {"1 2", false},
      {"1E3", false},
      {"12%", false},
      {"&HFF", false},
      {" 1", false},
      {"1,454.4", true},
      {"-1,356.8", true},
      {"1,234,567.8", true},
      {",5", true},
      {"5.,5", true},
      {",-5", false},
      {"-,", false},
      {",", false},
      {"4,294,967,296", false},
  };
  for (const auto& c : kCases) {
    compare(c.text, c.taken);
    EXPECT_EQ(RoundPlainLocation(c.text).has_value(), c.taken) << c.text;
  }

  static const char* const kHalves[] = {".5", ".50", ".500", ".49", ".499", ".51", ".501"};
  std::mt19937_64 random(31);
  const int count = 2000000 / kRandomScale;
  for (int i = 0; i < count; ++i) {
    std::string text;
    const int sign = static_cast<int>(random() % 8);
    if (sign < 3) text += '-';
    if (sign == 3) text += '+';
    int digits = 0;
    switch (i % 4) {
      case 0:
      case 1: {  // location shaped: up to 7 whole digits and up to 3 decimals
        digits = static_cast<int>(random() % 8);
        text += RandomDigits(random, digits);
        text += '.';
        const int decimals = static_cast<int>(random() % 4);
        text += RandomDigits(random, decimals);
        digits += decimals;
        break;
      }
      case 2: {  // a tie or a step off it: ...5, ...50, ...49, ...51
        text += std::to_string(random() % 100000);
        text += kHalves[random() % std::size(kHalves)];
        digits = 1;
        break;
      }
      default: {  // whole parts of any size up to 15 digits, near 2^32 or a tie
        std::uint64_t whole = (random() >> (random() % 64)) % 1000000000000000u;
        if (random() % 4 == 0) whole = (std::uint64_t{1} << 32) - 3 + random() % 6;
        text += std::to_string(whole);
        if (random() % 2) {
          text += kHalves[random() % std::size(kHalves)];
        } else {
          text += "." + RandomDigits(random, static_cast<int>(random() % 5));
        }
        digits = 1;
        break;
      }
    }
    if (digits == 0) text += '0';
    // Grouping commas, where the game puts them or anywhere after the sign.
    const std::size_t signs = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (random() % 3 == 0) {
      const std::size_t point = std::min(text.find('.'), text.size());
      for (std::size_t at = point; at > signs + 3; at -= 3) text.insert(at - 3, 1, ',');
    } else if (random() % 4 == 0) {
      text.insert(signs + random() % (text.size() - signs + 1), 1, ',');
    }
    const bool plainLocation = i % 4 < 3;
    compare(text, plainLocation);
    text[random() % text.size()] = " .,-+0123456789eE%&"[random() % 19];
    compare(text, false);
    if (HasFatalFailure() || HasFailure()) return;
  }
}

TEST(RoundLocationPropertyTest, AgreesWithTheSumInX87Extended) {
#if defined(CARTRIX_X87_LONG_DOUBLE)
  std::mt19937_64 random(5);
  const int count = 2000000 / kRandomScale;
  for (int i = 0; i < count; ++i) {
    double value = 0;
    switch (i % 4) {
      case 0: {  // a whole or half number, nudged by a few ulps
        value =
            std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 60)) / 2;
        value = std::floor(value) + (random() % 2 ? 0.5 : 0.0);
        for (int steps = static_cast<int>(random() % 7) - 3; steps != 0;
             steps += steps < 0 ? 1 : -1) {
          value = std::nextafter(value, steps < 0 ? -INFINITY : INFINITY);
        }
        break;
      }
      case 1:  // any magnitude up to 2^70
        value =
            std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 71) - 53);
        break;
      case 2:  // any bit pattern of a finite double
        do {
          value = std::bit_cast<double>(random());
        } while (!std::isfinite(value));
        break;
      default:  // tiny and subnormal values
        value = std::ldexp(static_cast<double>(random() >> 11),
                           -static_cast<int>(random() % 1100) - 53);
        break;
    }
    if (random() % 2) value = -value;
    const long double sum = static_cast<long double>(value) + 0.5L;
    const double expected = static_cast<double>(std::floor(sum));
    ASSERT_EQ(Bits(RoundLocation(value)), Bits(expected)) << std::hexfloat << value;
  }
#else
  GTEST_SKIP() << "long double is not the x87 extended format here";
#endif
}

// Reading a record text back, with "D" as the exponent letter, gives the
// double nearest the 16-digit rounding of the value; and the text has no
// leading zero, no "0" before the point and no trailing zero after it.
TEST(FormatNumberPropertyTest, TextReadsBackAsTheSixteenDigitRounding) {
  std::mt19937_64 random(11);
  const int count = 1000000 / kRandomScale;
  for (int i = 0; i < count; ++i) {
    double value = 0;
    switch (i % 4) {
      case 0:  // any finite double
        do {
          value = std::bit_cast<double>(random());
        } while (!std::isfinite(value));
        break;
      case 1:  // whole numbers up to 2^60
        value = static_cast<double>(random() >> (4 + random() % 60));
        break;
      case 2:  // short decimals around the plain-form limits
        value = static_cast<double>(random() % 100000) *
                std::pow(10.0, static_cast<int>(random() % 40) - 22);
        break;
      default:  // around the location range
        value =
            static_cast<double>(static_cast<std::int64_t>(random() % 20000000) - 10000000) / 100;
        break;
    }
    if (value == 0) continue;
    const std::string text = FormatNumber(value);
    ASSERT_EQ(text[0], value < 0 ? '-' : ' ') << value;
    ASSERT_NE(text[1], '0') << text;
    const std::size_t letter = text.find('D');
    const std::string digits =
        text.substr(1, letter == std::string::npos ? std::string::npos : letter - 1);
    if (digits.find('.') != std::string::npos) {
      ASSERT_NE(digits.back(), '0') << text;
    }
    std::string significant;
    for (char c : digits) {
      if (c != '.' && (c != '0' || !significant.empty())) significant += c;
    }
    significant.erase(significant.find_last_not_of('0') + 1);
    ASSERT_LE(significant.size(), 16u) << text;

    std::string readable = text.substr(1);
    if (letter != std::string::npos) readable[letter - 1] = 'e';
    char rounded[40];
    std::snprintf(rounded, sizeof rounded, "%.15e", std::fabs(value));
    ASSERT_EQ(Bits(std::strtod(readable.c_str(), nullptr)), Bits(std::strtod(rounded, nullptr)))
        << text << " for " << rounded;
  }
}

}  // namespace
}  // namespace cartrix::host
