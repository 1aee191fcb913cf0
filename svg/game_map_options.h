// What --eq2 and its options ask for: the game map images and map style
// entries of a zone, or the packing of a touched-up PNG into its DDS.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dds_file.h"
#include "mapfile/map_record.h"

namespace cartrix::svg {

// The plain parchment tone behind the maps, which reads well in the game's
// map window.
inline constexpr Colour kParchment = {0xd8, 0xc8, 0xa0};

struct GameMapOptions {
  std::string name;            // --eq2: the styles' name, letters, digits and _
  std::vector<double> levels;  // --levels: the heights between levels, ascending
  int width = 436;             // --image
  int height = 506;
  DdsFormat format = DdsFormat::kDxt1;            // --dds
  std::optional<Colour> background = kParchment;  // --background; none: transparent
  std::optional<std::string> font;                // --font
  std::optional<std::string> outputDir;           // --output-dir
  std::optional<std::string> pack;                // --pack: the PNG to pack
};

// The option readers; each gives the usage error's message, empty when the
// value is sound.
std::string ParseGameMapName(std::string_view value, GameMapOptions& options);
std::string ParseLevels(std::string_view value, GameMapOptions& options);
std::string ParseImageSize(std::string_view value, GameMapOptions& options);
std::string ParseDdsFormat(std::string_view value, GameMapOptions& options);
std::string ParseBackground(std::string_view value, GameMapOptions& options);

// The number of levels: one more than the heights between them.
inline int LevelCount(const GameMapOptions& options) {
  return static_cast<int>(options.levels.size()) + 1;
}

// The level (0 the highest) that a height lies in; a height equal to a
// bound belongs to the level above it.
int LevelOf(const GameMapOptions& options, double height);

}  // namespace cartrix::svg
