// A run that follows its log: it files what the log gained since the last
// run that resumed it, then each whole line as the game writes it, until it
// is stopped, the log is gone or replaced, or the log shrinks. The end files
// what is pending, as the end of a resumed run does, and says so in one line.
#pragma once

#include <span>
#include <string_view>

#include "resume/resumed_run.h"
#include "run/run_state.h"

namespace cartrix::follow {

// The lines that end following.
inline constexpr std::string_view kStoppedLine =
    "Stopped following; every whole line of the log is filed.";
inline constexpr std::string_view kGoneLine =
    "The log is gone or replaced; every whole line of it is filed.";
inline constexpr std::string_view kShrunkLine =
    "ERROR! The log got shorter while it was followed; what it held before is filed.";

// With the log open on the log channel and the maps folder held. logName:
// the log's name as typed. Gives the exit status: 0 after a stop or when the
// log is gone, 1 when it shrank.
int FollowLog(run::RunState& run, std::span<const resume::LineHandler> handlers,
              std::string_view logName);

}  // namespace cartrix::follow
