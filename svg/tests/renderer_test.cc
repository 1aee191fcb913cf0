// Real renderers on the pictures: rsvg-convert draws each picture of the
// sample without a word, and the pixels it draws are where the picture says;
// xmllint finds every kept picture and page well formed. Tests whose tool is
// missing are skipped with a message (CI installs them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "svg_runs.h"

namespace cartrix::svg::tests {
namespace {

namespace fs = std::filesystem;
using cartrix::tests::DescribeEnd;
using cartrix::tests::ListEntries;
using cartrix::tests::MakeEntries;
using cartrix::tests::ReadBytes;
using cartrix::tests::RunProgram;
using cartrix::tests::ScratchFolder;

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// A binary PPM (P6, maxval 255) as pngtopnm writes it.
struct Pixmap {
  int width = 0;
  int height = 0;
  std::string pixels;
  Rgb At(int x, int y) const {
    const std::size_t at = 3 * (static_cast<std::size_t>(y) * width + x);
    return {static_cast<unsigned char>(pixels[at]), static_cast<unsigned char>(pixels[at + 1]),
            static_cast<unsigned char>(pixels[at + 2])};
  }
};

std::optional<Pixmap> ParsePpm(const std::string& bytes) {
  std::istringstream stream(bytes);
  std::string magic;
  Pixmap map;
  int maxval = 0;
  stream >> magic >> map.width >> map.height >> maxval;
  if (!stream || magic != "P6" || maxval != 255) return std::nullopt;
  stream.get();  // the one blank after the header
  const std::size_t size = 3 * static_cast<std::size_t>(map.width) * map.height;
  const auto start = static_cast<std::size_t>(stream.tellg());
  if (bytes.size() != start + size) return std::nullopt;
  map.pixels = bytes.substr(start);
  return map;
}

Rgb ParseHexColour(std::string_view hex) {
  const int value = std::stoi(std::string(hex.substr(1, 6)), nullptr, 16);
  return {value >> 16, (value >> 8) & 255, value & 255};
}

int Distance(const Rgb& a, const Rgb& b) {
  return std::max(
      {std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

// The first polyline of an SVG text: its colour and its first two points.
struct FirstSegment {
  Rgb colour;
  double x1, y1, x2, y2;
};

std::optional<FirstSegment> FindFirstSegment(const std::string& svg) {
  const std::size_t element = svg.find("<polyline stroke=\"");
  if (element == std::string::npos) return std::nullopt;
  FirstSegment segment;
  segment.colour = ParseHexColour(std::string_view(svg).substr(element + 18, 7));
  const std::size_t points = svg.find("points=\"", element);
  std::istringstream stream(svg.substr(points + 8));
  char comma = 0;
  stream >> segment.x1 >> comma >> segment.y1 >> segment.x2 >> comma >> segment.y2;
  if (!stream) return std::nullopt;
  return segment;
}

// The background colour, as the pictures' first rect gives it.
Rgb Background(const std::string& svg) {
  const std::size_t fill = svg.find("fill=\"#", svg.find("<rect "));
  return ParseHexColour(std::string_view(svg).substr(fill + 6, 7));
}

TEST(Renderer, RsvgDrawsTheSamplePicturesWithTheirColoursWhereTheySay) {
  const auto rsvg = FindTool("rsvg-convert");
  const auto pngtopnm = FindTool("pngtopnm");
  if (!rsvg || !pngtopnm) {
    GTEST_SKIP() << "needs rsvg-convert (Debian librsvg2-bin) and pngtopnm (Debian netpbm)";
  }
  ScratchFolder scratch;
  MakeEntries(scratch.run(), SampleZoneFiles());
  const auto drawn = RunSvg(scratch.run(), {"--all"});
  ASSERT_TRUE(drawn.exited && drawn.exitStatus == 0) << DescribeEnd(drawn) << drawn.err;

  int pictures = 0;
  for (const auto& [name, svg] : ListEntries(scratch.run())) {
    if (fs::path(name).extension() != ".svg") continue;
    ++pictures;
    SCOPED_TRACE(name);
    const auto png = RunProgram(*rsvg, scratch.run(), {"-o", "picture.png", name});
    ASSERT_TRUE(png.exited) << DescribeEnd(png);
    EXPECT_EQ(png.exitStatus, 0);
    EXPECT_EQ(png.err, "");  // no warning
    const auto ppm = RunProgram(*pngtopnm, scratch.run(), {"picture.png"});
    ASSERT_TRUE(ppm.exited && ppm.exitStatus == 0) << DescribeEnd(ppm) << ppm.err;
    const auto pixmap = ParsePpm(ppm.out);
    ASSERT_TRUE(pixmap.has_value());
    fs::remove(scratch.run() / "picture.png");

    // The picture's size as its svg element says.
    EXPECT_NE(svg.find("width=\"" + std::to_string(pixmap->width) + "\" height=\"" +
                       std::to_string(pixmap->height) + "\""),
              std::string::npos);
    // A corner lies in the margin: the background's colour.
    const Rgb background = Background(svg);
    EXPECT_EQ(Distance(pixmap->At(1, 1), background), 0);
    EXPECT_EQ(Distance(pixmap->At(pixmap->width - 2, pixmap->height - 2), background), 0);
    // The middle of the first segment has its colour, within the blending of
    // the edges of a line 1.5 pixels wide.
    const auto segment = FindFirstSegment(svg);
    ASSERT_TRUE(segment.has_value());
    const int x = static_cast<int>((segment->x1 + segment->x2) / 2);
    const int y = static_cast<int>((segment->y1 + segment->y2) / 2);
    int nearest = 255;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        nearest = std::min(nearest, Distance(pixmap->At(x + dx, y + dy), segment->colour));
      }
    }
    EXPECT_LE(nearest, 40) << "around " << x << "," << y;
    EXPECT_GT(Distance(background, segment->colour), 40);  // so the check means something
  }
  EXPECT_EQ(pictures, 3);
}

TEST(Renderer, XmllintFindsEveryKeptPictureAndPageWellFormed) {
  const auto xmllint = FindTool("xmllint");
  if (!xmllint) GTEST_SKIP() << "needs xmllint (Debian libxml2-utils)";
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(CARTRIX_SVG_TEST_DATA)) {
    const fs::path path = entry.path();
    const bool markup = path.extension() == ".svg" || path.extension() == ".html";
    const bool picture = path.filename() == "(stdout)" && ReadBytes(path).rfind("<?xml", 0) == 0;
    if (entry.is_regular_file() && (markup || picture)) files.push_back(path.string());
  }
  files.push_back(SourceFile("examples/qeynos-harbor.svg").string());
  ASSERT_GE(files.size(), 20u);
  for (const std::string& file : files) {
    const auto lint = RunProgram(*xmllint, fs::temp_directory_path(), {"--noout", file});
    ASSERT_TRUE(lint.exited) << DescribeEnd(lint);
    EXPECT_EQ(lint.exitStatus, 0) << file;
    EXPECT_EQ(lint.err, "") << file;
  }
}

}  // namespace
}  // namespace cartrix::svg::tests
