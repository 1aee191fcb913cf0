// A software model of the 80-bit extended format (64-bit significand, binary
// exponent, round to nearest, ties to even): just the operations the number
// rules need, so that results do not depend on what the compiler makes of
// `long double` on a given machine.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

namespace cartrix::host {

// The 128-bit product of two 64-bit words.
struct WideProduct {
  std::uint64_t high;
  std::uint64_t low;
};

// Built from 32-bit partial products only; serves every compiler.
constexpr WideProduct MultiplyWordsPortable(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow;
  const std::uint64_t lowHigh = aLow * bHigh;
  const std::uint64_t highLow = aHigh * bLow;
  const std::uint64_t highHigh = aHigh * bHigh;
  // The middle column collects three 32-bit parts, so it cannot overflow.
  const std::uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
  return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & 0xFFFFFFFFu)};
}

// The fastest exact product the compiler offers.
constexpr WideProduct MultiplyWords(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Word128 = unsigned __int128;
  const Word128 product = static_cast<Word128>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  return MultiplyWordsPortable(a, b);
#endif
}

// A non-negative extended value: significand x 2^(exponent - 63). A non-zero
// value keeps the top bit of its significand set, so exponent is the power of
// two of its leading bit; zero has significand 0. The exponent is not bounded
// to the 15 bits of the stored format: the products formed here (decimal
// numbers of at most a few hundred digits of exponent) stay far inside it.
struct Extended {
  std::uint64_t significand = 0;
  int exponent = 0;

  // Exact for every 64-bit integer.
  static constexpr Extended FromInteger(std::uint64_t value) {
    if (value == 0) return {};
    const int leading = std::countl_zero(value);
    return {value << leading, 63 - leading};
  }

  friend constexpr bool operator==(const Extended&, const Extended&) = default;
};

// The product, rounded once to 64 significant bits, ties to even.
constexpr Extended Multiply(Extended a, Extended b) {
  if (a.significand == 0 || b.significand == 0) return {};
  WideProduct product = MultiplyWords(a.significand, b.significand);
  int exponent = a.exponent + b.exponent;
  // Both factors lie in [2^63, 2^64), so the product lies in [2^126, 2^128):
  // bring its leading bit to position 127.
  if ((product.high >> 63) == 0) {
    product.high = (product.high << 1) | (product.low >> 63);
    product.low <<= 1;
  } else {
    ++exponent;
  }
  std::uint64_t significand = product.high;
  const std::uint64_t half = std::uint64_t{1} << 63;
  if (product.low > half || (product.low == half && (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) {  // carried out of the top bit
      significand = half;
      ++exponent;
    }
  }
  return {significand, exponent};
}

// The nearest double to the value, ties to even, with a single rounding also
// where the result is subnormal (or zero). Nothing when the magnitude is
// (2 - 2^-53) x 2^1023 or more, the half-way point between the largest double
// and 2^1024.
std::optional<double> ToDouble(Extended value);

}  // namespace cartrix::host
