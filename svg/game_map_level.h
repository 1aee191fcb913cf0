// The levels of a zone's game maps: which records each level shows, the
// frame that fits each level's drawing, and the level drawn as an image and
// as an SVG picture of the same frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "game_map_frame.h"
#include "game_map_options.h"
#include "label_font.h"
#include "map_canvas.h"
#include "output_file.h"

namespace cartrix::svg {

// The drawing's style, in pixels of the image.
inline constexpr double kGameMapLineWidth = 3;  // DXT1 blocks keep lines of 2 pixels or more
inline constexpr double kGameMapDotRadius = 3;
inline constexpr double kGameMapFontPixels[3] = {12, 16, 20};

struct LevelSurvey {
  std::uint64_t segments = 0;
  std::uint64_t labels = 0;
  Bounds bounds;  // of the segments and labels drawn on the level
};

struct ZoneSurvey {
  std::uint64_t records = 0;
  std::uint64_t labelTexts = 0;  // labels drawn with text beside their dot
  std::uint64_t skippedLines = 0;
  std::uint64_t firstSkippedLine = 0;
  std::vector<LevelSurvey> levels;  // 0 the highest
};

// The first reading: every level's counts and extent. A segment is drawn on
// each level that one of its ends lies in, a label on the level of its
// point (and not at all without labels). False when the file cannot be read.
bool SurveyZone(const std::filesystem::path& file, const GameMapOptions& options, bool labels,
                ZoneSurvey& survey);

// What a level shows, in pixels of its frame.
struct LevelSegment {
  Colour colour;
  double x0, y0, x1, y1;
};
struct LevelLabel {
  Colour colour;
  int size;  // 1 to 3
  double x, y;
  std::string_view labelBytes;  // valid during the call
};

// Calls onSegment for every segment of the level, in the file's order; false
// when the file cannot be read.
bool ForEachLevelSegment(const std::filesystem::path& file, const GameMapOptions& options,
                         int level, const GameMapFrame& frame,
                         const std::function<void(const LevelSegment&)>& onSegment);
bool ForEachLevelLabel(const std::filesystem::path& file, const GameMapOptions& options, int level,
                       const GameMapFrame& frame,
                       const std::function<void(const LevelLabel&)>& onLabel);

// The label's text as drawn: UTF-8, without blanks at its ends; empty for a
// dot alone.
std::string LabelText(std::string_view labelBytes);

// The colour of a label's halo: dark behind light text, the parchment tone
// behind dark text.
Colour LabelHalo(const Colour& colour);

// Draws the level in one go as an image on its DDS canvas (the image region
// in its top-left corner) and as an SVG picture of the region's size, titled
// with the level's display name (UTF-8), so that exporting the picture at
// that size gives an image in the same frame. Both show the segments, then
// the labels' text (in the image with font only), then their dots. False
// when the file cannot be read.
bool DrawLevel(const std::filesystem::path& file, const GameMapOptions& options, int level,
               const LevelSurvey& survey, const GameMapFrame& frame, bool labels,
               const LabelFont* font, std::string_view titleUtf8, OutputSink& picture,
               RgbaImage& image);

}  // namespace cartrix::svg
