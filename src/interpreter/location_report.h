// Location reports: "] Your location is x, y, z.  ..." moves the current
// point and, while drawing, adds a segment to the chain.
#pragma once

#include <string>
#include <string_view>

#include "run/run_state.h"

namespace cartrix::interpreter {

// The text without its commas (the thousands grouping of the report).
std::string StripCommas(std::string_view text);

void HandleLocation(run::RunState& run);

}  // namespace cartrix::interpreter
