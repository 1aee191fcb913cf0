// The usage text shown when no log is named, and what --help adds to it.
#pragma once

#include <array>
#include <string_view>

namespace cartrix::driver {

inline constexpr std::array<std::string_view, 12> kUsageText = {
    "Cartrix -- Extracts 3D Text Maps from game log files",
    "CARTRIX srcfile.ext",
    "   Using special commands in /say such as 'BEGIN OUTLINE WATER' or ",
    "   'BEGIN OUTLINE COLOR 255 0 255' and 'END OUTLINE' to designate when the ",
    "   /loc command should be interpreted and sent to the output file(s).",
    "   Output files are named the same as the zone name with a .txt extension. ",
    "   For example, in EQ2, /loc data between a BEGIN and END for the zone 'Forest ",
    "   Ruins 4' would create / append the data to the file 'Forest Ruins 4.txt'",
    "   The resulting files can be viewed using programs such as Plotvu.  After all ",
    "   log files have been processed for a zone, you may want to use Corralex.exe ",
    "   to create a bounding box (at the next 1000 bound) around the zone map. ",
    " NOTE: Requires 32-bit OS supporting Long File Names!",
};

// What --help shows after the usage text: a blank line, then the options.
inline constexpr std::array<std::string_view, 5> kOptionLines = {
    "",
    "  --new LOG      file only what LOG gained since the last --new or --follow",
    "  --follow LOG   the same, then file each new line as the game writes it",
    "  --help         show this text",
    "  --version      show the version",
};

// The last line of --help: where the exit statuses are explained.
inline constexpr std::string_view kHelpStatusLine =
    "Exit statuses and what to do: EXIT STATUS in man cartrix or cartrix.txt";

}  // namespace cartrix::driver
