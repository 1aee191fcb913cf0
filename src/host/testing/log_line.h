// Test helper: chat log lines in the game's shape, each after the prefix the
// game writes before a line (the Unix time in parentheses, the local time in
// brackets, a blank). Header only: the end-to-end tests use it too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cartrix::host::testing {

// The Unix time of the prefix, unless a test gives its own, and its local
// time, which stays whatever the Unix time.
inline constexpr std::int64_t kLogLineTime = 1354411987;
inline constexpr std::string_view kLogLineLocalTime = "[Sun Dec 02 12:33:07 2012] ";

// The prefix, "(1354411987)[Sun Dec 02 12:33:07 2012] " by default.
// (Built by appends: GCC 12 warns of a joined temporary's copy in some
// optimised builds.)
inline std::string LogLinePrefix(std::int64_t unixTime = kLogLineTime) {
  std::string prefix = "(";
  prefix += std::to_string(unixTime);
  prefix += ')';
  prefix += kLogLineLocalTime;
  return prefix;
}

// A whole line: the prefix, the text, CR LF.
inline std::string LogLine(std::string_view text, std::int64_t unixTime = kLogLineTime) {
  std::string line = LogLinePrefix(unixTime);
  line += text;
  line += "\r\n";
  return line;
}

}  // namespace cartrix::host::testing
