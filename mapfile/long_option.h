// One long option of a command line read by GNU conventions, as both tools
// read theirs: "--name=value", or "--name" with its value in the next
// argument when the name takes one.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cartrix::mapfile {

struct LongOption {
  std::string name;                  // without the dashes
  std::optional<std::string> value;  // given for a name that takes one
};

// Reads args[i], which begins with "--" and is more than that: valued names
// take a value, flags take none. A value from the next argument moves i on to
// it. Gives the usage error, "" for a sound option: an unknown name, a valued
// name without its value, a flag with one.
std::string ReadLongOption(const std::vector<std::string>& args, std::size_t& i,
                           std::span<const std::string_view> valued,
                           std::span<const std::string_view> flags, LongOption& option);

}  // namespace cartrix::mapfile
