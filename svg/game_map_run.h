// The --eq2 runs of cartrix-svg: a zone file's game map images, SVG pictures
// and map style entries, all written or none; or a touched-up PNG packed
// into its DDS.
#pragma once

#include <ostream>

#include "options.h"

namespace cartrix::svg {

// Runs options (whose gameMap is set); messages go to err. Gives the exit
// status.
int RunGameMaps(const Options& options, std::ostream& err);

}  // namespace cartrix::svg
