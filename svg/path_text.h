// The bytes of a path as messages, titles and pages show it: UTF-8 on
// Windows, the file system's own bytes elsewhere.
#pragma once

#include <filesystem>
#include <string>

namespace cartrix::svg {

inline std::string PathBytes(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace cartrix::svg
