// One run of the tool: start-up, the read loop over the log with its line
// handlers in their fixed order, and the end of the run.
#pragma once

#include "host/platform.h"

namespace cartrix::driver {

// Runs the tool on the host and gives the process exit status.
int RunCartrix(host::Platform& platform);

}  // namespace cartrix::driver
