// Turns one map file into a picture, streaming: a first reading finds the
// extent and the counts, a second draws the segments, a third the labels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "mapfile/picture_frame.h"
#include "output_file.h"

namespace cartrix::svg {

using mapfile::Bounds;
using mapfile::Facing;

// A band of heights, bounds included.
struct HeightBand {
  double low = 0;
  double high = 0;
  bool Holds(double height) const { return height >= low && height <= high; }
};

struct RenderSettings {
  Facing facing;
  std::optional<HeightBand> band;
  bool labels = true;
  int sizePixels = 1000;
};

// What the first reading found.
struct MapSurvey {
  std::uint64_t records = 0;
  std::uint64_t segmentsDrawn = 0;  // in the band, when there is one
  std::uint64_t labelsDrawn = 0;    // in the band; 0 without labels
  std::uint64_t skippedLines = 0;   // lines that are neither records nor blank
  std::uint64_t firstSkippedLine = 0;
  Bounds bounds;  // of every record, whatever the band
};

// The warning's words for lines that are no map records: "1 line is not a
// map record (the first is line 3)".
std::string DescribeSkippedLines(std::uint64_t lines, std::uint64_t first);

// The first reading; false when the file cannot be read.
bool SurveyMap(const std::filesystem::path& file, const RenderSettings& settings,
               MapSurvey& survey);

// Writes the picture of file into sink, titled titleBytes, from its survey;
// false when the file cannot be read.
bool WriteMapPicture(const std::filesystem::path& file, std::string_view titleBytes,
                     const RenderSettings& settings, const MapSurvey& survey, OutputSink& sink);

}  // namespace cartrix::svg
