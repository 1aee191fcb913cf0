// File name shaping: every name the file services open becomes a drive, a
// colon, an absolute directory and upper-case 8.3 components, or is refused.
#pragma once

#include <string>
#include <string_view>

#include "host/platform.h"

namespace cartrix::host {

// The name as the file services use it ("C:\WORK\CARTRIXQ.TMP"). Raises 52 for
// an empty name, 68 for a relative name on a drive without current directory
// and 64 for a name it cannot shape.
std::string ShapeFileName(std::string_view name, Platform& platform);

// Shapes one name component (no "\" or "/" inside) into out: upper case, base
// of at most 8 characters (a 9th starts the extension), extension of at most
// 3. False when the component cannot be shaped.
bool ShapeComponent(std::string_view component, std::string& out);

// True when a directory entry's name is already a short name: shaping its
// upper-case form changes nothing.
bool IsShortName(std::string_view name);

}  // namespace cartrix::host
