// The table of extended powers of ten, worked out exactly at compile time with
// a small unsigned big integer, and the octal-digit scaling that uses it.
#include "host/numbers/decimal_powers.h"

#include <array>
#include <cstdint>

namespace cartrix::host {

namespace {

// Unsigned integers of up to 36 x 32 bits, enough for 5^448 (1041 bits) and
// twice it. Only what the two roundings below need.
class BigNumber {
 public:
  static constexpr BigNumber PowerOfFive(int exponent) {
    BigNumber result;
    result.limbs_[0] = 1;
    result.size_ = 1;
    constexpr std::uint32_t kFiveToThe13 = 1220703125;  // largest power of 5 below 2^32
    for (; exponent >= 13; exponent -= 13) result.MultiplyBy(kFiveToThe13);
    for (; exponent > 0; --exponent) result.MultiplyBy(5);
    return result;
  }

  static constexpr BigNumber PowerOfTwo(int exponent) {
    BigNumber result;
    result.limbs_[exponent / 32] = std::uint32_t{1} << (exponent % 32);
    result.size_ = exponent / 32 + 1;
    return result;
  }

  constexpr int BitLength() const {
    if (size_ == 0) return 0;
    int bits = 32 * (size_ - 1);
    for (std::uint32_t top = limbs_[size_ - 1]; top != 0; top >>= 1) ++bits;
    return bits;
  }

  constexpr bool Bit(int index) const {
    return index >= 0 && index / 32 < size_ && ((limbs_[index / 32] >> (index % 32)) & 1) != 0;
  }

  constexpr bool AnyBitBelow(int index) const {
    for (int bit = 0; bit < index; ++bit) {
      if (Bit(bit)) return true;
    }
    return false;
  }

  constexpr bool IsZero() const { return size_ == 0; }

  constexpr void ShiftLeftOne() {
    std::uint32_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint32_t next = limbs_[i] >> 31;
      limbs_[i] = (limbs_[i] << 1) | carry;
      carry = next;
    }
    if (carry != 0) limbs_[size_++] = carry;
  }

  friend constexpr bool operator>=(const BigNumber& a, const BigNumber& b) {
    if (a.size_ != b.size_) return a.size_ > b.size_;
    for (int i = a.size_ - 1; i >= 0; --i) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] > b.limbs_[i];
    }
    return true;
  }

  // *this - other, for other <= *this.
  constexpr void Subtract(const BigNumber& other) {
    std::uint64_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t subtrahend = (i < other.size_ ? other.limbs_[i] : 0) + borrow;
      borrow = limbs_[i] < subtrahend ? 1 : 0;
      limbs_[i] =
          static_cast<std::uint32_t>((std::uint64_t{limbs_[i]} + (borrow << 32)) - subtrahend);
    }
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

 private:
  constexpr void MultiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  std::array<std::uint32_t, 36> limbs_{};
  int size_ = 0;
};

// 64 kept bits with the next bit and a sticky flag below it, rounded to
// nearest, ties to even, as an extended value whose leading bit has weight
// 2^exponent.
constexpr Extended RoundToExtended(std::uint64_t kept, bool roundBit, bool sticky, int exponent) {
  if (roundBit && (sticky || (kept & 1) != 0)) {
    ++kept;
    if (kept == 0) return {std::uint64_t{1} << 63, exponent + 1};
  }
  return {kept, exponent};
}

// 10^n = 5^n x 2^n: the top 64 bits of 5^n, rounded by the bits below them.
constexpr Extended NearestPowerOfTen(int n) {
  const BigNumber five = BigNumber::PowerOfFive(n);
  const int length = five.BitLength();
  std::uint64_t top = 0;
  for (int bit = length - 1; bit >= length - 64; --bit) top = (top << 1) | (five.Bit(bit) ? 1 : 0);
  return RoundToExtended(top, five.Bit(length - 65), five.AnyBitBelow(length - 65), n + length - 1);
}

// 10^-n = 2^-n / 5^n. With 2^(L-1) < 5^n < 2^L, the quotient 2^(L+64) / 5^n
// lies in [2^64, 2^65): its leading 1 and 64 more bits come from binary long
// division, the last of them being the rounding bit; the remainder is never
// zero for n >= 1, so it always counts as sticky.
constexpr Extended NearestReciprocalPowerOfTen(int n) {
  const BigNumber five = BigNumber::PowerOfFive(n);
  const int length = five.BitLength();
  BigNumber remainder = BigNumber::PowerOfTwo(length);
  remainder.Subtract(five);  // the leading quotient bit
  std::uint64_t bits = 0;    // the 64 quotient bits after the leading one
  for (int step = 0; step < 64; ++step) {
    remainder.ShiftLeftOne();
    bits <<= 1;
    if (remainder >= five) {
      remainder.Subtract(five);
      bits |= 1;
    }
  }
  const std::uint64_t kept = (std::uint64_t{1} << 63) | (bits >> 1);
  return RoundToExtended(kept, (bits & 1) != 0, !remainder.IsZero(), -length - n);
}

// kTable[reciprocal][place][digit]; digit 0 is 1, for a uniform layout.
using PowerTable = std::array<std::array<std::array<Extended, 8>, 3>, 2>;

constexpr PowerTable MakeTable() {
  PowerTable table{};
  for (int reciprocal = 0; reciprocal < 2; ++reciprocal) {
    int placeValue = 1;
    for (int place = 0; place < 3; ++place, placeValue *= 8) {
      table[reciprocal][place][0] = Extended::FromInteger(1);
      for (int digit = 1; digit < 8; ++digit) {
        const int n = digit * placeValue;
        table[reciprocal][place][digit] =
            reciprocal != 0 ? NearestReciprocalPowerOfTen(n) : NearestPowerOfTen(n);
      }
    }
  }
  return table;
}

constexpr PowerTable kTable = MakeTable();

}  // namespace

Extended TenToThe(int place, int digit, bool reciprocal) {
  return kTable[reciprocal ? 1 : 0][place][digit];
}

Extended ScaleByPowerOfTen(Extended value, int k) {
  const auto& powers = kTable[k < 0 ? 1 : 0];
  const int magnitude = k < 0 ? -k : k;
  for (int place = 0; place < 3; ++place) {
    const int digit = (magnitude >> (3 * place)) & 7;
    if (digit != 0) value = Multiply(value, powers[place][digit]);
  }
  return value;
}

}  // namespace cartrix::host
