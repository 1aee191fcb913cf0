// Zone lines: "] You have entered Name." When the player enters another zone
// while records are pending, the staging file goes to the old zone's file and
// starts afresh.
#pragma once

#include "run/run_state.h"

namespace cartrix::zones {

void HandleZone(run::RunState& run);

}  // namespace cartrix::zones
