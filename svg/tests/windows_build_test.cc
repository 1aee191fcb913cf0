// cartrix-svg.exe under Wine draws the same game maps as the Linux build: the
// map styles and SVG pictures byte for byte, the PNG and DDS pixels within 1
// per channel (the rasterizer's floating point may round otherwise). Runs
// when CARTRIX_SVG_WINDOWS_RUNNER names a program that runs the exe (the
// wine.svg_windows_build test); skipped otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game_map_files.h"
#include "svg_runs.h"

namespace cartrix::svg::tests {
namespace {

namespace fs = std::filesystem;
using cartrix::tests::DescribeEnd;
using cartrix::tests::DescribeMismatch;
using cartrix::tests::Entries;
using cartrix::tests::ListEntries;
using cartrix::tests::MakeEntries;
using cartrix::tests::RunProgram;
using cartrix::tests::ScratchFolder;

// Draws three sample zones twice, once with the local binary and once through the runner, and
// compares the two folders afterwards. Each case starts from two fresh copies of the same zone
// files and passes both programs the same arguments, this font included. Text output must agree
// exactly, while images are decoded first and compared channel by channel.
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(WindowsBuild, DrawsTheSameGameMapsUnderWine) {
  const char* runner = std::getenv("CARTRIX_SVG_WINDOWS_RUNNER");
  if (runner == nullptr) {
    GTEST_SKIP() << "runs in the Wine pass only (CARTRIX_SVG_WINDOWS_RUNNER names the runner)";
  }
  const auto tools = FindImageTools();
  if (!tools) GTEST_SKIP() << "needs identify and convert (Debian imagemagick)";
  if (!fs::exists(kFont)) GTEST_SKIP() << "needs " << kFont << " (Debian fonts-dejavu-core)";
  const std::vector<std::vector<std::string>> runs = {
      {"--eq2=harbor", "--font", kFont, "Qeynos Harbor.txt"},
      {"--eq2=antonica", "--levels=0,14", "--dds=dxt5", "--background=none", "--font", kFont,
       "ANTONICA.TXT"},
      {"--eq2=forest", "--dds=rgba", "--image=700x300", "--font", kFont, "Forest Ruins 4.txt"},
  };
  for (const auto& args : runs) {
    SCOPED_TRACE(args.front());
    ScratchFolder linux;
    ScratchFolder windows;
    MakeEntries(linux.run(), SampleZoneFiles());
    MakeEntries(windows.run(), SampleZoneFiles());
    const auto mine = RunSvg(linux.run(), args);
    // The runner gets only the drawing arguments, so it must know by itself which exe to start. It
    // is given 60 seconds.
    const auto theirs = RunProgram(runner, windows.run(), args, std::chrono::seconds(60));
    ASSERT_TRUE(mine.exited && mine.exitStatus == 0) << DescribeEnd(mine) << mine.err;
    ASSERT_TRUE(theirs.exited && theirs.exitStatus == 0) << DescribeEnd(theirs) << theirs.err;
    const Entries expected = ListEntries(linux.run());
    const Entries actual = ListEntries(windows.run());
    // Equal counts here, plus the lookup of each expected name below, prove that both folders hold
    // the same set of names: a file made by one run alone fails the test.
    ASSERT_EQ(expected.size(), actual.size());
    for (const auto& [name, bytes] : expected) {
      SCOPED_TRACE(name);
      ASSERT_EQ(actual.count(name), 1u);
      const std::string kind = fs::path(name).extension().string();
      // The zone files lie in these folders too, so the byte comparison also shows that both runs
      // left their input alike.
      if (kind != ".png" && kind != ".dds") {
        EXPECT_EQ(DescribeMismatch(bytes, actual.at(name)), "");
        continue;
      }
      const auto a = DecodeImage(*tools, linux.run() / name);
      const auto b = DecodeImage(*tools, windows.run() / name);
      ASSERT_TRUE(a && b);
      // Sizes are settled before the pixels because the loop below indexes b by the length of a.
      ASSERT_EQ(a->width, b->width);
      ASSERT_EQ(a->height, b->height);
      int most = 0;
      for (std::size_t i = 0; i < a->rgba.size(); ++i) {
        // Keeps the largest difference of the whole image: channels of 100 and 101 give 1 and
        // pass, a single 100 against 102 gives 2 and fails.
        most = std::max(most, std::abs(a->rgba[i] - b->rgba[i]));
      }
      EXPECT_LE(most, 1);
    }
  }
}

}  // namespace
}  // namespace cartrix::svg::tests
