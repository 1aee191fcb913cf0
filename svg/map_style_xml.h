// The map style file of a zone's game maps, NAME_mapstyles.xml: a MapStyles
// namespace with one ImageStyle per level, in the format of the game's own
// map styles and of the map mod's user file. Its first comments record the
// hash of each DDS written with it, since a DDS has no place of its own for
// such a mark.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output_file.h"

namespace cartrix::svg {

struct MapStyleEntry {
  std::string name;         // NAME_i
  std::string displayName;  // UTF-8
  std::string zoneRect;     // "left,top,right,bottom"
  std::optional<double> heightMin;
  std::optional<double> heightMax;
  std::string source;  // images/maps/map_NAME_i.dds
  int width = 0;       // the image region: SourceRect is 0,0,width,height
  int height = 0;
};

// The DDS files written with the styles: file name to hash digits.
using RecordedFiles = std::map<std::string, std::string>;

void WriteMapStyles(OutputSink& sink, const std::vector<MapStyleEntry>& entries,
                    const RecordedFiles& files);

// The files a map style text records.
RecordedFiles ReadRecordedFiles(std::string_view xml);

// The same text with one file's record set to hash, and without its check
// comment (OutputSink adds a new one).
std::string WithRecordedFile(std::string_view xml, const std::string& file,
                             const std::string& hash);

// The width and height of the SourceRect of the ImageFrame whose Source is
// source; nothing when no entry has it.
struct RegionSize {
  int width = 0;
  int height = 0;
};
std::optional<RegionSize> FindSourceRegion(std::string_view xml, std::string_view source);

}  // namespace cartrix::svg
