// One fuzz input split into the files that stand in the maps folder before
// the run and the log the run reads.
//
// An input may begin with blocks that each seed one file:
//   "@@ " name LF, then the file's bytes, then "@@" LF
// (the bytes run up to the first "@@" LF, so a file may end without a line
// end). Everything after the last whole block is the log. A block whose name
// the harness does not take is skipped: a name must be 1 to 100 printable
// ASCII bytes without "/" or "\", not "." or "..", and not the staging file's
// name in any letter case. 1Ah bytes are dropped from a seeded file, so that
// every append starts at its end.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace cartrix::fuzz {

struct FuzzInput {
  std::map<std::string, std::string> seeded;  // file name -> bytes
  std::string_view log;
};

FuzzInput SplitInput(std::string_view input);

}  // namespace cartrix::fuzz
