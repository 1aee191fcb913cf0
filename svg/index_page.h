// The page that shows a whole maps folder: every zone by name, sorted, with
// its picture and its counts. A plain file that works without a server and
// without any script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output_file.h"

namespace cartrix::svg {

struct IndexEntry {
  std::string zoneBytes;     // the zone's name: the map file's name without .txt
  std::string pictureBytes;  // the picture's file name, beside the page
  std::uint64_t segments = 0;
  std::uint64_t labels = 0;
};

// Sorts entries by name (ASCII letters without regard to case, then byte
// order) and writes the page.
void WriteIndexPage(std::vector<IndexEntry> entries, OutputSink& sink);

}  // namespace cartrix::svg
