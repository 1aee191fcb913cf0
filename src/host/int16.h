// A 16-bit signed integer whose arithmetic never wraps: a result outside
// -32768 .. 32767 raises failure 6, "Overflow". Positions, lengths, counts and
// flags of the run use it, so the rule holds wherever they are computed.
#pragma once

#include <compare>
#include <cstdint>
#include <source_location>

#include "host/ending/failure.h"

namespace cartrix::host {

class Int16 {
 public:
  constexpr Int16() = default;
  // Takes any whole number; one outside the 16-bit range raises failure 6.
  constexpr Int16(long long value,  // NOLINT(google-explicit-constructor)
                  const std::source_location& where = std::source_location::current())
      : value_(Checked(value, where)) {}

  constexpr std::int16_t value() const { return value_; }

  friend constexpr Int16 operator+(Int16 a, Int16 b) { return Int16(a.value_ + b.value_); }
  friend constexpr Int16 operator-(Int16 a, Int16 b) { return Int16(a.value_ - b.value_); }
  constexpr Int16 operator-() const { return Int16(-static_cast<long long>(value_)); }
  constexpr Int16& operator+=(Int16 other) { return *this = *this + other; }
  constexpr Int16& operator-=(Int16 other) { return *this = *this - other; }
  constexpr Int16& operator++() { return *this += 1; }
  constexpr Int16& operator--() { return *this -= 1; }

  friend constexpr bool operator==(Int16 a, Int16 b) = default;
  friend constexpr auto operator<=>(Int16 a, Int16 b) = default;

 private:
  static constexpr std::int16_t Checked(long long value, const std::source_location& where) {
    if (value < -32768 || value > 32767) Fail(kOverflow, where);
    return static_cast<std::int16_t>(value);
  }

  std::int16_t value_ = 0;
};

}  // namespace cartrix::host
