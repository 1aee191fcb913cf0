// Location reports: "] Your location is x, y, z.  ..." moves the current
// point and, while drawing, adds a segment to the chain.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/int16.h"
#include "interpreter/draw_state.h"
#include "run/run_state.h"

namespace cartrix::interpreter {

// The text without its commas (the thousands grouping of the report).
std::string StripCommas(std::string_view text);

// The point a report gives, the text after its marker starting at position
// start (from 1): the separators searched, the three number texts cut, their
// commas stripped, each read and rounded. Raises what those steps raise.
MapPoint ReadReport(std::string_view line, host::Int16 start);

// The same point, read in one pass from the byte after the marker (at, from
// 0), for a report whose numbers stand as the game writes them: each an
// optional "-", one to seven digits (or one to three, a comma and three more),
// a point and one to four decimals; ", " after the first two and ".  " after
// the third (or a period that ends the line, or one a blank and the line's
// end follow). Nothing for any other report.
std::optional<MapPoint> ReadEverydayReport(std::string_view line, std::size_t at);

void HandleLocation(run::RunState& run);

}  // namespace cartrix::interpreter
