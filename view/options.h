// The command line of cartrix-view, read by GNU conventions: long options
// with "=" or a separate value, "--" to end the options.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cartrix::view {

inline constexpr std::uint16_t kDefaultPort = 8717;

struct Options {
  bool help = false;
  bool version = false;
  bool open = true;                   // open the page in the default browser
  std::uint16_t port = kDefaultPort;  // 0: any free port
  std::optional<std::string> follow;  // the log that cartrix --follow files
  std::optional<std::string> operand; // FOLDER, or LOG when it names a file
};

struct ParsedCommandLine {
  Options options;
  std::string error;  // the usage error; empty when the command line is sound
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

extern const char kHelpText[];

}  // namespace cartrix::view
