// Moving the staging file's records into a zone's file in the current
// directory (its name made by zones/zone_file_name.h): appended to an
// existing file (found through its short alias when the name is long), or,
// for a new long-named zone, the staging file renamed to the long name.
#pragma once

#include <string_view>

#include "run/commit_watch.h"
#include "run/run_state.h"

namespace cartrix::zones {

// The staging file must be closed. Ends the run with status 1 after the
// message when the host refuses the rename. The run's commit watch, when it
// has one, is told before and after.
void CommitZone(run::RunState& run, std::string_view zone);

// How the commit of a zone will go, found without changing anything: the
// zone file's name checked and made portable (failure 64 when refused), and
// for a long name its short alias looked up.
run::CommitPlan PlanCommit(run::RunState& run, std::string_view zone);

}  // namespace cartrix::zones
