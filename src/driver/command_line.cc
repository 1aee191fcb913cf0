// The options of the command tail.
#include "driver/command_line.h"

#include "host/text.h"

namespace cartrix::driver {
namespace {

// The option word at the start of the tail, when the tail begins with it and
// a blank or the end follows.
bool StartsWithOption(std::string_view tail, std::string_view option) {
  return tail.starts_with(option) && (tail.size() == option.size() || tail[option.size()] == ' ');
}

}  // namespace

CommandLine ParseCommandLine(std::string_view typed, std::string_view folded) {
  const std::string_view word = host::TrimBlanks(typed);
  const std::string_view name = host::TrimBlanks(folded);
  if (word == "--version") return {RunMode::kVersion, {}};
  if (word == "--help") return {RunMode::kHelp, {}};
  for (const auto& [option, mode] : {std::pair<std::string_view, RunMode>{"--new", RunMode::kNew},
                                     {"--follow", RunMode::kFollow}}) {
    if (!StartsWithOption(word, option)) continue;
    const std::string log(host::TrimBlanks(name.substr(option.size())));
    if (log.empty()) return {RunMode::kUsage, {}};
    return {mode, log};
  }
  if (name.empty() || name == "/?") return {RunMode::kUsage, {}};
  return {RunMode::kPlain, std::string(name)};
}

}  // namespace cartrix::driver
