// The extended powers of ten: known bit patterns, agreement with a correctly
// rounded decimal reader for `long double` where that is the x87 extended
// format, and exact scaling where no rounding is needed.
#include "host/numbers/decimal_powers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace cartrix::host {
namespace {

TEST(DecimalPowersTest, KnownPatterns) {
  const struct {
    int place, digit;
    bool reciprocal;
    Extended value;
  } kCases[] = {
      {0, 1, false, {0xA000000000000000u, 3}},     // 10
      {0, 7, false, {0x9896800000000000u, 23}},    // 10^7
      {1, 3, false, {0xD3C21BCECCEDA100u, 79}},    // 10^24, still exact
      {2, 1, false, {0xC2781F49FFCFA6D5u, 212}},   // 10^64
      {2, 7, false, {0x957A4AE1EBF7F3D4u, 1488}},  // 10^448
      {0, 1, true, {0xCCCCCCCCCCCCCCCDu, -4}},     // 10^-1, rounded up
      {0, 2, true, {0xA3D70A3D70A3D70Au, -7}},     // 10^-2, rounded down
      {2, 1, true, {0xA87FEA27A539E9A5u, -213}},   // 10^-64
      {2, 7, true, {0xDB377599B6074245u, -1489}},  // 10^-448
  };
  for (const auto& c : kCases) {
    const Extended value = TenToThe(c.place, c.digit, c.reciprocal);
    EXPECT_EQ(value.significand, c.value.significand)
        << c.place << " " << c.digit << " " << c.reciprocal;
    EXPECT_EQ(value.exponent, c.value.exponent) << c.place << " " << c.digit << " " << c.reciprocal;
  }
}

TEST(DecimalPowersTest, EveryEntryIsTheNearestExtendedValue) {
#if defined(__x86_64__) && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
  // The C library reads decimal text into long double correctly rounded.
  for (int reciprocal = 0; reciprocal < 2; ++reciprocal) {
    int placeValue = 1;
    for (int place = 0; place < 3; ++place, placeValue *= 8) {
      for (int digit = 1; digit < 8; ++digit) {
        const int n = digit * placeValue;
        const std::string text = std::string(reciprocal != 0 ? "1e-" : "1e") + std::to_string(n);
        const long double expected = std::strtold(text.c_str(), nullptr);
        const Extended value = TenToThe(place, digit, reciprocal != 0);
        EXPECT_EQ(std::ldexp(static_cast<long double>(value.significand), value.exponent - 63),
                  expected)
            << text;
      }
    }
  }
#else
  GTEST_SKIP() << "long double is not the x87 extended format here";
#endif
}

TEST(DecimalPowersTest, ScalingIsExactWhereTheResultFits) {
  // 3 x 10^19 = (3 x 5^19) x 2^19, and 3 x 5^19 fits 64 bits; 10^3 and 10^16
  // are exact, and so is each product.
  constexpr std::uint64_t kThreeTimesFiveTo19 = 57220458984375u;
  const Extended expected = Extended::FromInteger(kThreeTimesFiveTo19);
  const Extended scaled = ScaleByPowerOfTen(Extended::FromInteger(3), 19);
  EXPECT_EQ(scaled.significand, expected.significand);
  EXPECT_EQ(scaled.exponent, expected.exponent + 19);
  EXPECT_EQ(ScaleByPowerOfTen(Extended::FromInteger(42), 0), Extended::FromInteger(42));
}

}  // namespace
}  // namespace cartrix::host
