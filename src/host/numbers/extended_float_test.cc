// The software extended type: exact wide products, one rounding per multiply
// (ties to even, carries out of the top), and the single rounding to a double
// at the overflow bound and through the subnormal range. Where `long double`
// is the x87 extended format, random operands are checked against it bit for
// bit.
#include "host/numbers/extended_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace cartrix::host {
namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

#if defined(__x86_64__) && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
constexpr bool kX87 = true;
long double AsLongDouble(Extended value) {
  return std::ldexp(static_cast<long double>(value.significand), value.exponent - 63);
}
#else
constexpr bool kX87 = false;
long double AsLongDouble(Extended) { return 0; }
#endif

#if defined(__SANITIZE_ADDRESS__)
constexpr int kRandomCases = 500000;
#else
constexpr int kRandomCases = 2000000;
#endif

TEST(ExtendedFloatTest, WideProductsAgree) {
  const std::uint64_t kEdges[] = {
      0, 1, 2, 0xFFFFFFFFu, 0x100000000u, kTop, kTop + 1, ~std::uint64_t{0}, ~std::uint64_t{0} - 1};
  for (std::uint64_t a : kEdges) {
    for (std::uint64_t b : kEdges) {
      const WideProduct fast = MultiplyWords(a, b);
      const WideProduct portable = MultiplyWordsPortable(a, b);
      EXPECT_EQ(fast.high, portable.high) << a << " * " << b;
      EXPECT_EQ(fast.low, portable.low) << a << " * " << b;
    }
  }
  // (2^64 - 1)^2 = 2^128 - 2^65 + 1.
  const WideProduct square = MultiplyWordsPortable(~std::uint64_t{0}, ~std::uint64_t{0});
  EXPECT_EQ(square.high, ~std::uint64_t{0} - 1);
  EXPECT_EQ(square.low, 1u);

  std::mt19937_64 random(1);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t a = random(), b = random() >> (random() % 64);
    const WideProduct fast = MultiplyWords(a, b);
    const WideProduct portable = MultiplyWordsPortable(a, b);
    ASSERT_EQ(fast.high, portable.high) << a << " * " << b;
    ASSERT_EQ(fast.low, portable.low) << a << " * " << b;
  }
}

TEST(ExtendedFloatTest, FromIntegerIsExactAndNormalised) {
  EXPECT_EQ(Extended::FromInteger(0), Extended{});
  EXPECT_EQ(Extended::FromInteger(1), (Extended{kTop, 0}));
  EXPECT_EQ(Extended::FromInteger(10), (Extended{0xA000000000000000u, 3}));
  EXPECT_EQ(Extended::FromInteger(~std::uint64_t{0}), (Extended{~std::uint64_t{0}, 63}));
}

TEST(ExtendedFloatTest, MultiplyRoundsOnceToNearestEven) {
  const struct {
    Extended a, b, product;
  } kCases[] = {
      {Extended::FromInteger(3), Extended::FromInteger(5), Extended::FromInteger(15)},
      {Extended::FromInteger(0), Extended::FromInteger(5), Extended{}},
      // 1.5 x (1 + 2^-63) has the bit pattern ...01 followed by exactly one half: up to even.
      {{0xC000000000000000u, 0}, {kTop + 1, 0}, {0xC000000000000002u, 0}},
      // 1.5 x (1 + 3 x 2^-63): ...100 and one half stays at the even value.
      {{0xC000000000000000u, 0}, {kTop + 3, 0}, {0xC000000000000004u, 0}},
      // (1 + 2^-63) x (2 - 2^-62) = 2 - 2^-125: rounds up to 2, carrying out
      // of the significand.
      {{kTop + 1, 0}, {~std::uint64_t{0} - 1, 0}, {kTop, 1}},
      // (2 - 2^-63)^2 = 4 - 2^-61 + 2^-126: the product's lower half is below one half.
      {{~std::uint64_t{0}, 0}, {~std::uint64_t{0}, 0}, {~std::uint64_t{0} - 1, 1}},
      {{kTop, -500}, {kTop, 300}, {kTop, -200}},
  };
  for (const auto& c : kCases) {
    const Extended product = Multiply(c.a, c.b);
    EXPECT_EQ(product.significand, c.product.significand)
        << std::hex << c.a.significand << " * " << c.b.significand;
    EXPECT_EQ(product.exponent, c.product.exponent)
        << std::hex << c.a.significand << " * " << c.b.significand;
  }
}

TEST(ExtendedFloatTest, ToDoubleRoundsOnce) {
  const double kMin = std::numeric_limits<double>::min();
  const double kTrue = std::numeric_limits<double>::denorm_min();
  const struct {
    Extended value;
    double result;
  } kCases[] = {
      {Extended{}, 0.0},
      {Extended::FromInteger(1), 1.0},
      {{kTop, -1}, 0.5},
      {{kTop + 0x3FF, 0}, 1.0},            // below half an ulp
      {{kTop + 0x400, 0}, 1.0},            // half, to even
      {{kTop + 0x401, 0}, 1.0 + 0x1p-52},  // above half
      {{kTop + 0xC00, 0}, 1.0 + 0x1p-51},  // half, to even upward
      {{~std::uint64_t{0}, 0}, 2.0},       // carries into the exponent
      {{0xFFFFFFFFFFFFF800u, 1023}, std::numeric_limits<double>::max()},
      {{0xFFFFFFFFFFFFFBFFu, 1023}, std::numeric_limits<double>::max()},
      {{kTop, -1022}, kMin},
      {{kTop, -1023}, kMin / 2},           // subnormal, exact
      {{~std::uint64_t{0}, -1023}, kMin},  // rounds up to the smallest normal
      {{kTop, -1074}, kTrue},
      {{kTop, -1075}, 0.0},                       // half a unit, to even zero
      {{kTop + 1, -1075}, kTrue},                 // just above half a unit
      {{0xC000000000000000u, -1075}, kTrue},      // three quarters of a unit
      {{~std::uint64_t{0}, -1076}, 0.0},          // below half a unit
      {{0xA000000000000000u, -1073}, 2 * kTrue},  // 2.5 units, to even 2
      {{0xE000000000000000u, -1073}, 4 * kTrue},  // 3.5 units, to even 4
      {{kTop, -3000}, 0.0},
  };
  for (const auto& c : kCases) {
    const std::optional<double> result = ToDouble(c.value);
    ASSERT_TRUE(result.has_value())
        << std::hex << c.value.significand << " " << std::dec << c.value.exponent;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*result), std::bit_cast<std::uint64_t>(c.result))
        << std::hex << c.value.significand << " " << std::dec << c.value.exponent;
  }
}

TEST(ExtendedFloatTest, ToDoubleRefusesFromTheOverflowBound) {
  EXPECT_FALSE(ToDouble({0xFFFFFFFFFFFFFC00u, 1023}).has_value());
  EXPECT_FALSE(ToDouble({~std::uint64_t{0}, 1023}).has_value());
  EXPECT_FALSE(ToDouble({kTop, 1024}).has_value());
  EXPECT_FALSE(ToDouble({kTop, 5000}).has_value());
}

// Random values with a random exponent in the given range, often at the
// limits of the double range.
Extended RandomExtended(std::mt19937_64& random, int lowest, int highest) {
  std::uint64_t significand = random() | kTop;
  // Runs of ones or zeros in the low bits make ties and carries common.
  switch (random() % 4) {
    case 0:
      significand &= ~std::uint64_t{0} << (random() % 64);
      break;
    case 1:
      significand |= (std::uint64_t{1} << (random() % 64)) - 1;
      break;
    default:
      break;
  }
  int exponent = std::uniform_int_distribution<int>(lowest, highest)(random);
  switch (random() % 8) {
    case 0:  // just around the overflow bound
      exponent = 1023;
      significand = ~std::uint64_t{0} - random() % 4096;
      break;
    case 1:
      exponent = static_cast<int>(-1022 - random() % 4);
      break;  // the smallest normals
    case 2:
      exponent = static_cast<int>(-1072 - random() % 6);
      break;  // the smallest subnormals
    default:
      break;
  }
  return {significand, exponent};
}

TEST(ExtendedFloatTest, AgreesWithX87) {
  if (!kX87) GTEST_SKIP() << "long double is not the x87 extended format here";
  std::mt19937_64 random(7);
  for (int i = 0; i < kRandomCases; ++i) {
    const Extended a = RandomExtended(random, -600, 600);
    const Extended b = RandomExtended(random, -600, 600);
    const long double expected = AsLongDouble(a) * AsLongDouble(b);
    ASSERT_EQ(AsLongDouble(Multiply(a, b)), expected)
        << std::hex << a.significand << " " << b.significand << std::dec << " " << a.exponent << " "
        << b.exponent;

    const Extended c = RandomExtended(random, -1090, 1030);
    const long double value = AsLongDouble(c);
    const std::optional<double> result = ToDouble(c);
    if (value >= std::ldexp(2.0L - std::ldexp(1.0L, -53), 1023)) {
      ASSERT_FALSE(result.has_value())
          << std::hex << c.significand << std::dec << " " << c.exponent;
    } else {
      ASSERT_TRUE(result.has_value()) << std::hex << c.significand << std::dec << " " << c.exponent;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(*result),
                std::bit_cast<std::uint64_t>(static_cast<double>(value)))
          << std::hex << c.significand << std::dec << " " << c.exponent;
    }
  }
}

}  // namespace
}  // namespace cartrix::host
