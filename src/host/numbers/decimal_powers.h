// Powers of ten in extended precision: the table of nearest extended values
// of 10^(d x 8^g) and 10^-(d x 8^g), and the scaling of a value by 10^k that
// multiplies by them one octal digit of k at a time.
#pragma once

#include "host/numbers/extended_float.h"

namespace cartrix::host {

// Largest |k| that ScaleByPowerOfTen takes: three octal digits.
inline constexpr int kMaxDecimalScale = 511;

// The extended value nearest to 10^(digit x 8^place), or to 10^-(digit x
// 8^place) when reciprocal is set; place is 0, 1 or 2 and digit 1 to 7.
Extended TenToThe(int place, int digit, bool reciprocal);

// value x 10^k, |k| <= kMaxDecimalScale: for each non-zero octal digit d of
// |k|, from the lowest place g upward, the running value is multiplied by the
// table value for 10^(d x 8^g) (or its reciprocal when k < 0), each product
// rounded to extended precision.
Extended ScaleByPowerOfTen(Extended value, int k);

}  // namespace cartrix::host
