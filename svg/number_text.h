// Number text of map files and pictures: reading the lenient forms map files
// hold, and writing the shortest text that reads back as the same double, the
// same bytes on every build and locale.
#pragma once

#include <string>
#include <string_view>

namespace cartrix::svg {

// Reads a number at the front of text and removes it from there: an optional
// sign, digits with at most one point (digits on at least one side of it), and
// an optional exponent of "E" or "D" in either case, an optional sign and
// digits ("1D+16" is how Cartrix writes huge values). Leaves text as it was and
// gives false when no number stands there or its value lies beyond a double.
bool ReadNumber(std::string_view& text, double& value);

// Appends the shortest text that reads back as value ("-812", "0.5",
// "1e+16"); zero of either sign is "0".
void AppendNumber(std::string& out, double value);

// Appends value rounded to the given count of decimals, trailing zeros and a
// bare point removed ("12.5", "-3", "0.004"); zero of either sign is "0".
void AppendFixed(std::string& out, double value, int decimals);

}  // namespace cartrix::svg
