// What the command tail asks for: a plain run on a log, one of the two modes
// that file only what a log gained, the help or the version. An option is the
// first word of the tail, exactly as typed; the log's name is what follows
// the option and its blanks in the folded tail, taken whole.
#pragma once

#include <string>
#include <string_view>

namespace cartrix::driver {

enum class RunMode {
  kPlain,   // the whole tail names the log
  kNew,     // --new LOG
  kFollow,  // --follow LOG
  kUsage,   // no log named: the usage text
  kHelp,    // --help alone
  kVersion  // --version alone
};

struct CommandLine {
  RunMode mode = RunMode::kUsage;
  std::string logName;  // folded, without leading and trailing blanks
};

// typed: the tail as typed, folded: the same with a-z folded to A-Z (both as
// the host hands them over: leading blanks skipped, at most 126 characters).
CommandLine ParseCommandLine(std::string_view typed, std::string_view folded);

}  // namespace cartrix::driver
