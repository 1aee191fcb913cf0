// The two readers behind ParseNumber: a quick one for the plain texts that
// make up nearly all location numbers, and the one that follows every rule.
// Both give the same double for any text the quick one takes. Beside them, the
// quick location rounding straight from a report's number text.
#pragma once

#include <optional>
#include <string_view>

namespace cartrix::host {

// Takes only an optional sign followed by up to 18 digits with at most one
// point and nothing else (no blanks, exponent or suffix); nothing for any
// other text. Raises nothing: such a text cannot overflow.
std::optional<double> ParsePlainNumber(std::string_view text);

// floor(v + 0.5) of the value v ParseNumber gives for the text without its
// commas (the thousands grouping of a location report), worked out from the
// digits for the texts of everyday location numbers: an optional sign, at
// most 18 digits of which at most 3 follow the point, and a whole part below
// 2^32, with commas anywhere after the sign. Nothing for any other text.
std::optional<double> RoundPlainLocation(std::string_view text);

// The whole rule set: blanks, the 255-character window, exponents, type
// suffixes and the radix forms. Raises 6 "Overflow" and 13 "Type mismatch".
double ParseNumberText(std::string_view text);

}  // namespace cartrix::host
