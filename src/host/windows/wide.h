// UTF-16 strings as the Windows calls take them.
#pragma once

#include <string>
#include <string_view>

#include "host/names/wide_text.h"

namespace cartrix::host {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16");

// A byte path with each component converted on its own (names/wide_text.h).
inline std::wstring SystemPath(std::string_view path) {
  const std::u16string wide = WidePathFromBytes(path);
  return std::wstring(wide.begin(), wide.end());
}

inline std::string BytesOf(std::wstring_view wide) {
  return BytesFromWide(std::u16string(wide.begin(), wide.end()));
}

}  // namespace cartrix::host
