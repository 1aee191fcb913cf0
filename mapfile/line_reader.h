// Reads a file line by line in blocks, so that a map of any size is read in
// the same small amount of memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <string>
#include <string_view>

namespace cartrix::mapfile {

// Calls onLine for every line of stream with its number (from 1) and its
// bytes without the line end: a line ends at LF, and a CR just before the LF
// goes with it. A last line without LF counts; a UTF-8 byte order mark before
// the first line is not part of it. Memory grows only with the longest line.
// Gives false when the stream failed other than by reaching its end.
bool ForEachLine(std::istream& stream,
                 const std::function<void(std::uint64_t number, std::string_view line)>& onLine);

// The same for a file opened in binary mode; false also when it cannot be
// opened.
bool ForEachLineOfFile(
    const std::filesystem::path& file,
    const std::function<void(std::uint64_t number, std::string_view line)>& onLine);

}  // namespace cartrix::mapfile
