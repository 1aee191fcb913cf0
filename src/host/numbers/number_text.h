// Number text: how log text becomes a double and how numbers become record
// text, byte for byte and bit for bit, with the rounding and conversion rules
// around them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/int16.h"

namespace cartrix::host {

// Reads a number text (decimal with blanks, exponent letters D or E, type
// suffixes, or the radix forms &H and &O). Raises 6 "Overflow" and
// 13 "Type mismatch"; text that forms no number gives 0.
double ParseNumber(std::string_view text);

// The record text of a double: " 0", " 5", "-4567", " .5", " 1D+16", ...
std::string FormatNumber(double value);

// The same text written to out, which has room for kNumberTextRoom bytes;
// gives the end of the text. For records written by the thousand.
inline constexpr std::size_t kNumberTextRoom = 32;
char* FormatNumberTo(double value, char* out);

// The record text of a 16-bit integer: " 240", "-1".
std::string FormatInteger(Int16 value);
char* FormatIntegerTo(Int16 value, char* out);

// The greatest whole number not above value.
double FloorNumber(double value);

// floor(value + 0.5), the sum formed in extended precision: the whole number
// a location coordinate is stored as.
double RoundLocation(double value);

// The nearest 32-bit integer; raises 6 outside its range.
std::int32_t NumberToInt32(double value);

}  // namespace cartrix::host
