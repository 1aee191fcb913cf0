// Rounding and conversion of doubles: the floor, the location rounding and the
// conversion to a 32-bit integer.
#include "host/numbers/number_text.h"

#include <cmath>

#include "host/ending/failure.h"

namespace cartrix::host {

double FloorNumber(double value) { return std::floor(value); }

double RoundLocation(double value) {
  // From 2^52 on every double is whole, and so is floor(v + 0.5) = v: the
  // extended sum is exact below 2^62, and above it the half is lost to the
  // rounding (a tie, from 2^63, goes to the even v).
  if (!(std::fabs(value) < 0x1p52)) return value;
  // Below 2^52, with w = floor(v), the extended sum v + 0.5 is exact and its
  // floor is w + 1 exactly when v - w >= 0.5. That difference is exact in
  // double arithmetic, except for some v in (-0.5, 0), where 1 - |v| may round,
  // but only from above 0.5 down to 0.5 at the lowest, so the test holds.
  // Adding 0 turns the floor of -0 into +0, as floor(-0 + 0.5) is.
  const double whole = std::floor(value);
  return value - whole >= 0.5 ? whole + 1.0 : whole + 0.0;
}

std::int32_t NumberToInt32(double value) {
  const double nearest = std::nearbyint(value);  // to nearest, ties to even
  if (!(nearest >= -2147483648.0 && nearest <= 2147483647.0)) Fail(kOverflow);
  return static_cast<std::int32_t>(nearest);
}

}  // namespace cartrix::host
