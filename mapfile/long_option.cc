// Reading one long option.
#include "mapfile/long_option.h"

#include <algorithm>

namespace cartrix::mapfile {
namespace {

// Splits an argument at its first "=", looks its name up in the two lists, and only then settles
// the value. Names are compared whole, so a shortened one is unknown.
bool Holds(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::string ReadLongOption(const std::vector<std::string>& args, std::size_t& i,
                           std::span<const std::string_view> valued,
                           std::span<const std::string_view> flags, LongOption& option) {
  const std::string& arg = args[i];
  const std::size_t equals = arg.find('=');
  // For "--port=8717" equals is 6, so four characters from index 2 give "port".
  option.name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
  option.value.reset();
  const bool takesValue = Holds(valued, option.name);
  if (!takesValue && !Holds(flags, option.name)) return "unknown option '--" + option.name + "'";
  if (equals != std::string::npos) {
    option.value = arg.substr(equals + 1);
  } else if (takesValue && i + 1 < args.size()) {
    // The next argument is taken even if it begins with dashes. i stays on it, so the caller's
    // usual step goes past it.
    option.value = args[++i];
  }
  if (takesValue && !option.value) return "option '--" + option.name + "' wants a value";
  if (!takesValue && option.value) return "option '--" + option.name + "' takes no value";
  return "";
}

}  // namespace cartrix::mapfile
