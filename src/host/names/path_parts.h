// The pieces of a DOS or Windows path that every drive view takes apart: "\"
// and "/" as separators, a drive letter, and the components between them.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "host/text.h"

namespace cartrix::host {

inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

inline bool IsDriveLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A component in the form of an alias ("FOREST~1.TXT"): the tables give
// such names to entries whose own names are no short names, and no other.
inline bool IsAliasForm(std::string_view component) {
  return component.find('~') != std::string_view::npos;
}

// CON, PRN, AUX, NUL, COM1-COM9 and LPT1-LPT9 in any letter case, alone or
// before a ".", with trailing blanks ignored: Windows opens the device for
// such a name in any folder.
inline bool IsDeviceName(std::string_view name) {
  const auto equalsFolded = [](std::string_view text, std::string_view upper) {
    return text.size() == upper.size() &&
           std::equal(text.begin(), text.end(), upper.begin(),
                      [](char a, char b) { return UpperByte(a) == b; });
  };
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
  for (std::string_view device : kDevices) {
    if (equalsFolded(stem, device)) return true;
  }
  if (stem.size() != 4 || stem[3] < '1' || stem[3] > '9') return false;
  return equalsFolded(stem.substr(0, 3), "COM") || equalsFolded(stem.substr(0, 3), "LPT");
}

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
