// The labels of game map images: the font found among the system's fonts
// draws them as --font does, and without any font the images leave their
// text out, with one warning, while the SVG pictures keep it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "svg_runs.h"

namespace cartrix::svg::tests {
namespace {

namespace fs = std::filesystem;
using cartrix::tests::DescribeEnd;
using cartrix::tests::Entries;
using cartrix::tests::ListEntries;
using cartrix::tests::MakeEntries;
using cartrix::tests::ScratchFolder;

const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Both points carry a label in the last field; kDotsOnly has the same line and points with that
// field empty, so images of the two can differ by the text alone.
const std::string kZone =
    "L 0, 0, 0, 100, 0, 0, 0, 0, 255\r\n"
    "P 20, 40, 0, 200, 30, 30, 2, Old Well\r\n"
    "P 80, 10, 0, 80, 200, 80, 3, Zone to the Docks\r\n";
const std::string kDotsOnly =
    "L 0, 0, 0, 100, 0, 0, 0, 0, 255\r\n"
    "P 20, 40, 0, 200, 30, 30, 2, \r\n"
    "P 80, 10, 0, 80, 200, 80, 3, \r\n";

// The system's fonts as the child sees them: only the data folders named.
class FontFolders {
 public:
  // Each variable is kept before it is set; the other way round the destructor would restore the
  // test's folder instead of the caller's value.
  explicit FontFolders(const fs::path& folder) {
    Keep("XDG_DATA_HOME");
    Keep("XDG_DATA_DIRS");
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    setenv("XDG_DATA_DIRS", folder.c_str(), 1);
  }
  // A variable that was not set before is removed again, since an empty value is not the same as
  // none.
  ~FontFolders() {
    for (const auto& [name, value] : kept_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  void Keep(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // The value is copied at once, because the setenv that follows may invalidate the pointer
    // getenv gave.
    kept_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

// Returns the bytes of the files in the folder after the run, zone.txt among them, so the result
// outlives the scratch folder. Standard error goes to err, replacing what it held.
Entries Draw(const std::string& zone, const std::vector<std::string>& extra, std::string& err) {
  ScratchFolder scratch;
  MakeEntries(scratch.run(), {{"zone.txt", zone}});
  std::vector<std::string> args = {"--eq2=well"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back("zone.txt");
  const auto run = RunSvg(scratch.run(), args);
  // A function that returns a value cannot use ASSERT: after a failed run the test goes on with
  // whatever files there are.
  EXPECT_TRUE(run.exited && run.exitStatus == 0) << DescribeEnd(run) << run.err;
  err = run.err;
  return ListEntries(scratch.run());
}

TEST(GameMapLabels, WithoutAnyFontTheImagesLeaveTheTextOut) {
  ScratchFolder empty;
  // Must live until the last Draw of the test, as its destructor brings the caller's font folders
  // back.
  const FontFolders folders(empty.run());
  std::string err;
  const Entries made = Draw(kZone, {}, err);
  EXPECT_EQ(err,
            "cartrix-svg: warning: no TrueType font found: the labels are left out of the images, "
            "the SVG pictures keep them (--font names a font)\n");
  std::string dotsErr;
  const Entries dots = Draw(kDotsOnly, {}, dotsErr);
  // A zone whose labels are empty has no text to lose, so it gives no warning even without a font.
  EXPECT_EQ(dotsErr, "");
  // Compared inside EXPECT_TRUE, so that a failure does not print the bytes of two images.
  EXPECT_TRUE(made.at("map_well_0.png") == dots.at("map_well_0.png"));
  EXPECT_TRUE(made.at("map_well_0.dds") == dots.at("map_well_0.dds"));
  EXPECT_NE(made.at("map_well_0.svg").find(">Old Well</text>"), std::string::npos);
}

TEST(GameMapLabels, TheSystemsFontDrawsThemAsTheNamedFontDoes) {
  if (!fs::exists(kFont)) GTEST_SKIP() << "needs " << kFont << " (Debian fonts-dejavu-core)";
  ScratchFolder data;
  fs::create_directories(data.run() / "fonts/truetype/dejavu");
  fs::copy_file(kFont, data.run() / "fonts/truetype/dejavu/DejaVuSans.ttf");
  const FontFolders folders(data.run());
  std::string err;
  const Entries found = Draw(kZone, {}, err);
  EXPECT_EQ(err, "");
  const Entries named = Draw(kZone, {"--font", kFont}, err);
  EXPECT_TRUE(found.at("map_well_0.png") == named.at("map_well_0.png"));
  // Two images that both lack the text would be equal too, so the found font's image must also
  // differ from one without labels.
  const Entries dots = Draw(kDotsOnly, {"--font", kFont}, err);
  EXPECT_FALSE(found.at("map_well_0.png") == dots.at("map_well_0.png"));  // the text is drawn
}

}  // namespace
}  // namespace cartrix::svg::tests
