// Game map files read back by independent tools: ImageMagick finds each DDS
// of the size and format asked for, with the PNG's pixels in it, and
// xmllint finds the map styles well formed, made only of the elements and
// attributes the game's map styles use.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game_map_files.h"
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

struct FormatCase {
  std::string name;
  std::vector<std::string> args;
  std::string identified;  // what identify says of the DDS
  bool exact;              // uncompressed: the PNG's very pixels
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class DdsReadBackTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DdsReadBackTest, ImageMagickReadsTheSizeTheFormatAndThePngsPixels) {
  const auto tools = FindImageTools();
  if (!tools) GTEST_SKIP() << "needs identify and convert (Debian imagemagick)";
  const FormatCase& c = GetParam();
  ScratchFolder scratch;
  MakeEntries(scratch.run(), SampleZoneFiles());
  std::vector<std::string> args = {"--eq2=z", "--no-labels"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.push_back("ANTONICA.TXT");
  const auto run = RunSvg(scratch.run(), args);
  ASSERT_TRUE(run.exited && run.exitStatus == 0) << DescribeEnd(run) << run.err;

  EXPECT_EQ(IdentifyImage(*tools, scratch.run() / "map_z_0.dds"), c.identified);
  const auto dds = DecodeImage(*tools, scratch.run() / "map_z_0.dds");
  const auto png = DecodeImage(*tools, scratch.run() / "map_z_0.png");
  ASSERT_TRUE(dds && png);
  int far = 0;
  for (int y = 0; y < png->height; ++y) {
    for (int x = 0; x < png->width; ++x) {
      const unsigned char* a = png->At(x, y);
      const unsigned char* b = dds->At(x, y);
      // Colours as they show over any background: the colour of a pixel
      // that is all but transparent does not count.
      int most = std::abs(a[3] - b[3]);
      for (int k = 0; k < 3; ++k) most = std::max(most, std::abs(a[k] * a[3] - b[k] * b[3]) / 255);
      if (c.exact) {
        ASSERT_EQ(most, 0) << x << "," << y;
      } else if (most > 8) {
        ++far;
      }
    }
  }
  // DXT keeps four colours a block: only the blends at the lines' edges, where
  // lines meet, may come out farther than one 5-6-5 step.
  EXPECT_LE(far, png->width * png->height / 200);
  // Beyond the image region the canvas holds the background.
  const unsigned char* corner = dds->At(dds->width - 1, dds->height - 1);
  const unsigned char* margin = png->At(0, 0);
  for (int k = 0; k < 4; ++k) EXPECT_LE(std::abs(corner[k] - margin[k]), 4) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DdsReadBackTest,
    ::testing::Values(FormatCase{"dxt1_classic", {}, "512 512 DDS DXT1", false},
                      FormatCase{
                          "dxt1_wider_than_512", {"--image=513x100"}, "516 100 DDS DXT1", false},
                      FormatCase{"dxt5_transparent",
                                 {"--dds=dxt5", "--background=none", "--image=600x300"},
                                 "600 300 DDS DXT5",
                                 false},
                      FormatCase{"rgba", {"--dds=rgba"}, "436 506 DDS None", true},
                      FormatCase{"rgba_transparent",
                                 {"--dds=rgba", "--background=none", "--image=90x33"},
                                 "90 33 DDS None",
                                 true}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

TEST(MapStyles, XmllintFindsThemWellFormedWithOnlyTheGamesNames) {
  const auto xmllint = FindTool("xmllint");
  if (!xmllint) GTEST_SKIP() << "needs xmllint (Debian libxml2-utils)";
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(CARTRIX_SVG_TEST_DATA)) {
    if (entry.path().extension() == ".xml") files.push_back(entry.path());
  }
  ASSERT_GE(files.size(), 4u);
  const std::set<std::string> elements = {"Namespace", "ImageStyle", "ImageFrame"};
  const std::set<std::string> attributes = {"Name",      "displayname", "zonerect",  "heightmin",
                                            "heightmax", "Source",      "SourceRect"};
  const std::regex element("<([A-Za-z]+)((\\s+[A-Za-z]+=\"[^\"]*\")*)\\s*/?>");
  const std::regex attribute("([A-Za-z]+)=\"");
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    const auto lint = RunProgram(*xmllint, file.parent_path(), {"--noout", file.string()});
    ASSERT_TRUE(lint.exited) << DescribeEnd(lint);
    EXPECT_EQ(lint.exitStatus, 0);
    EXPECT_EQ(lint.err, "");
    const std::string xml = ReadBytes(file);
    int styles = 0;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element);
         it != std::sregex_iterator(); ++it) {
      EXPECT_EQ(elements.count((*it)[1].str()), 1u) << (*it)[0].str();
      styles += (*it)[1].str() == "ImageStyle";
      const std::string list = (*it)[2].str();
      for (auto at = std::sregex_iterator(list.begin(), list.end(), attribute);
           at != std::sregex_iterator(); ++at) {
        EXPECT_EQ(attributes.count((*at)[1].str()), 1u) << (*at)[0].str();
      }
    }
    EXPECT_GE(styles, 1);
    EXPECT_EQ(ReadStyleEntries(xml).size(), static_cast<std::size_t>(styles));
  }
}

}  // namespace
}  // namespace cartrix::svg::tests
