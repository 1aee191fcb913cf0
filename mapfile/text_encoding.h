// Label and zone name bytes to UTF-8 text: map files hold UTF-8, or the
// Windows-1252 bytes the game writes for accented names.
#pragma once

#include <string>
#include <string_view>

namespace cartrix::mapfile {

// Appends bytes as UTF-8: sequences that are valid UTF-8 stay as they are,
// every other byte is read as Windows-1252. Control characters (C0, DEL and
// C1) are dropped, and so are the five bytes Windows-1252 leaves undefined.
// The result is always valid UTF-8 that XML allows.
void AppendAsUtf8(std::string& out, std::string_view bytes);

}  // namespace cartrix::mapfile
