// Names as Windows spells them (UTF-16) and as Cartrix holds them (bytes).
// Bytes that form valid UTF-8 are read as UTF-8; any other name (a zone or
// folder name in the game's Windows-1252) byte by byte as Windows-1252. Names
// from the system come back as UTF-8, so that a name read from the system
// and handed back reaches the same entry.
#pragma once

#include <string>
#include <string_view>

namespace cartrix::host {

// Whether bytes are valid UTF-8 (surrogate code points, as a system name
// may hold one alone, count as valid).
bool IsUtf8(std::string_view bytes);

// One name, or one component of a path: UTF-8 when valid, else Windows-1252.
std::u16string WideFromBytes(std::string_view bytes);

// A path whose "\"-separated components may each be spelled either way: each
// is converted on its own.
std::u16string WidePathFromBytes(std::string_view path);

// UTF-8 of a system name; a lone surrogate becomes its three-byte form.
std::string BytesFromWide(std::u16string_view wide);

// Text for readers that want strict UTF-8 (a JSON file): each valid UTF-8
// sequence is kept as it is, every other byte (a lone surrogate's included)
// is read as Windows-1252. The result is always valid UTF-8.
std::string Utf8FromBytes(std::string_view bytes);

}  // namespace cartrix::host
