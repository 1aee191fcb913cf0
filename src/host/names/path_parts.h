// The pieces of a DOS or Windows path that every drive view takes apart: "\"
// and "/" as separators, a drive letter, and the components between them.
#pragma once

#include <string_view>
#include <vector>

namespace cartrix::host {

inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

inline bool IsDriveLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The non-empty components between separators.
inline std::vector<std::string_view> SplitComponents(std::string_view path) {
  std::vector<std::string_view> components;
  std::size_t at = 0;
  while (at < path.size()) {
    std::size_t end = at;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    if (end > at) components.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return components;
}

}  // namespace cartrix::host
