// Rounding of a software extended value to a double.
#include "host/numbers/extended_float.h"

#include <bit>

namespace cartrix::host {

namespace {

constexpr std::uint64_t kOne = 1;
// (2 - 2^-53) x 2^1023 as a significand with exponent 1023: the 53 bits of the
// largest double followed by a single 1 bit.
constexpr std::uint64_t kOverflowSignificand = 0xFFFFFFFFFFFFFC00u;

// kept with the discarded bits rest rounded to nearest, ties to even; half is
// the weight of the highest discarded bit.
constexpr std::uint64_t RoundKept(std::uint64_t kept, std::uint64_t rest, std::uint64_t half) {
  return (rest > half || (rest == half && (kept & 1) != 0)) ? kept + 1 : kept;
}

}  // namespace

std::optional<double> ToDouble(Extended value) {
  if (value.significand == 0) return 0.0;
  const int exponent = value.exponent;
  if (exponent > 1023 || (exponent == 1023 && value.significand >= kOverflowSignificand)) {
    return std::nullopt;
  }
  const std::uint64_t significand = value.significand;
  if (exponent >= -1022) {
    // A normal double keeps 53 of the 64 bits. A carry out of the rounding
    // makes the kept part 2^53, which moves into the exponent field as the
    // next power of two; below the overflow bound that stays finite.
    const std::uint64_t kept = RoundKept(significand >> 11, significand & 0x7FF, 0x400);
    const std::uint64_t biased = static_cast<std::uint64_t>(exponent + 1023);
    return std::bit_cast<double>((biased << 52) + (kept - (kOne << 52)));
  }
  // Subnormal: count in units of 2^-1074, the value being significand x
  // 2^(exponent + 1011) of them, and round once. A carry up to 2^52 units is
  // the smallest normal double, which the same bit pattern spells.
  const int shift = -(exponent + 1011);  // 12 or more here
  if (shift > 64) return 0.0;            // below half a unit
  if (shift == 64) return std::bit_cast<double>(RoundKept(0, significand, kOne << 63));
  const std::uint64_t kept =
      RoundKept(significand >> shift, significand & ((kOne << shift) - 1), kOne << (shift - 1));
  return std::bit_cast<double>(kept);
}

}  // namespace cartrix::host
