// Long-name services: the short path of an existing file, the trimming of a
// filled path buffer, and renaming a file to a long name.
#pragma once

#include <string>
#include <string_view>

#include "host/int16.h"
#include "host/platform.h"

namespace cartrix::host {

// Size of a fresh path buffer: 260 NUL bytes, as the short-path service
// expects. GetShortPath lengthens the buffer when a path needs more room.
inline constexpr std::size_t kPathBufferSize = 260;
inline std::string NewPathBuffer() { return std::string(kPathBufferSize, '\0'); }

// source is the name followed by one NUL. On success (0) the buffer starts
// with the absolute short path and a NUL, the rest stays NUL; on failure (-1)
// the buffer is left all NUL.
Int16 GetShortPath(Platform& platform, std::string& pathBuffer, std::string_view source);

// Leading and trailing NULs dropped, then leading and trailing blanks. An
// empty text, or one of NULs only, raises failure 5.
std::string TrimNul(std::string_view text);

// Renames the file oldName to newName (long names allowed): 0 on success, -1
// when refused, in which case nothing changed.
Int16 LFNRen(Platform& platform, std::string_view oldName, std::string_view newName);

}  // namespace cartrix::host
