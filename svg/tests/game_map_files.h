// What the game map tests read back from a run's files, with readers of
// their own or independent tools: the map style entries, and the pixels of
// PNG and DDS images as ImageMagick decodes them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cartrix::svg::tests {

// One ImageStyle with its ImageFrame, as the XML text gives them.
struct StyleEntry {
  std::string name;
  std::string displayName;
  double rect[4] = {};  // zonerect: left, top, right, bottom
  std::string rectText;
  std::optional<double> heightMin;
  std::optional<double> heightMax;
  std::string source;
  int width = 0;  // from SourceRect
  int height = 0;
};

// The entries of a map style text in their order; fails the test (and gives
// what it read) when an entry lacks a part.
std::vector<StyleEntry> ReadStyleEntries(const std::string& xml);

// 8-bit RGBA pixels, rows top down.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* At(int x, int y) const {
    return &rgba[4 * (static_cast<std::size_t>(y) * width + x)];
  }
};

// The tools that read images here, when both are on PATH.
struct ImageTools {
  std::string identify;
  std::string convert;
};
std::optional<ImageTools> FindImageTools();

// An image file decoded by ImageMagick's convert; nothing when it failed.
std::optional<Pixels> DecodeImage(const ImageTools& tools, const std::filesystem::path& file);

// "WIDTH HEIGHT FORMAT COMPRESSION" as ImageMagick's identify tells them.
std::string IdentifyImage(const ImageTools& tools, const std::filesystem::path& file);

}  // namespace cartrix::svg::tests
