// What must hold after one whole run of the tool in a fresh maps folder,
// whatever the log held. The folder, RUN, stands alone inside an outer
// folder that holds only it and the log.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "run_cartrix.h"

namespace cartrix::fuzz {

// The log's name in the outer folder.
inline constexpr std::string_view kLogName = "eq2log_Bob.txt";

struct RunOutcome {
  int status = 0;
  std::string out;       // standard output
  tests::Entries outer;  // the outer folder after the run (ListEntries)
};

// Empty when the run kept every promise, else one line for each broken one:
// - the output fits the exit status (a failure ends with its report);
// - the log is unchanged and nothing else appeared or went beside RUN;
// - no folder was made in RUN and no seeded file went missing;
// - a seeded file keeps its bytes, and what was added after them starts on a
//   line of its own (CR LF first when they did not end in LF) and is whole
//   records; every other file (zone files, the staging file) is whole records.
std::string CheckWholeRun(const std::map<std::string, std::string>& seeded, std::string_view log,
                          const RunOutcome& outcome);

}  // namespace cartrix::fuzz
