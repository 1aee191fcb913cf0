// Players touch game map files up: a run replaces only the files it wrote
// itself, unchanged, and writes none when one is in the way; --force
// replaces them; --pack turns a touched-up PNG back into its DDS.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_map_files.h"
#include "svg_runs.h"

namespace cartrix::svg::tests {
namespace {

namespace fs = std::filesystem;
using cartrix::tests::CompareEntries;
using cartrix::tests::DescribeEnd;
using cartrix::tests::Entries;
using cartrix::tests::ListEntries;
using cartrix::tests::MakeEntries;
using cartrix::tests::ReadBytes;
using cartrix::tests::RunProgram;
using cartrix::tests::ScratchFolder;
using cartrix::tests::WriteBytes;

// One line lies at height -40 and the other records at 0, so the border at -20 leaves something on
// both levels. An empty level would bring a warning, and RunOk takes none.
const std::string kZone =
    "L 0, 0, 0, 100, 0, 0, 0, 0, 255\r\n"
    "L 100, 0, 0, 100, 60, 0, 0, 0, 255\r\n"
    "L 100, 60, -40, 0, 60, -40, 240, 160, 0\r\n"
    "P 50, 30, 0, 200, 30, 30, 1, \r\n";
// One border makes two levels, whose files are map_keep_0 and map_keep_1, each as .png, .dds and
// .svg, beside keep_mapstyles.xml. Without labels the runs need no font. The zone file comes last,
// so further options go in front of it.
const std::vector<std::string> kArgs = {"--eq2=keep", "--levels=-20", "--no-labels", "zone.txt"};
// Follows the program's name and the file's; a run that finds several such files prints one line
// for each.
const std::string kNotOurs =
    ": not replaced: cartrix-svg did not write it, or it was changed since (--force replaces "
    "it)\n";
// Ends the refusal of a drawing run, once, after the lines of its files. A refused --pack does not
// print it.
const std::string kNoneWritten =
    "cartrix-svg: keep: no file written, so that the images and their map styles stay "
    "together\n";

// Demands an empty standard error too, so a mere warning fails the test. The ASSERTs return from
// this function only: the calling test goes on after a failure.
void RunOk(const fs::path& folder, const std::vector<std::string>& args) {
  const auto run = RunSvg(folder, args);
  ASSERT_TRUE(run.exited) << DescribeEnd(run);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  ASSERT_EQ(run.err, "");
}

TEST(GameMapFiles, ASecondRunReplacesItsOwnFilesWithTheSameBytes) {
  ScratchFolder scratch;
  WriteBytes(scratch.run() / "zone.txt", kZone);
  RunOk(scratch.run(), kArgs);
  const Entries first = ListEntries(scratch.run());
  EXPECT_EQ(first.size(), 1u + 2 * 3 + 1);  // the zone, two levels' images, the styles
  // The same arguments without --force: the run must know all seven of its files again and replace
  // them without a word.
  RunOk(scratch.run(), kArgs);
  EXPECT_EQ(CompareEntries(first, ListEntries(scratch.run())), "");
}

// Each kind of file, changed as an editor would leave it.
struct Change {
  std::string file;
  std::string how;  // "byte": one byte changed; "end": a byte added at the end
};

// GoogleTest calls this to name the parameter in its messages; without it the struct would be
// printed as raw bytes.
void PrintTo(const Change& change, std::ostream* out) { *out << change.file << " " << change.how; }

class ChangedFileTest : public ::testing::TestWithParam<Change> {};

// Goes through three states of one folder: as written, with one file changed, and after a forced
// run. The refused run must leave the second state as it is, and the forced one must bring back
// the first to the byte.
TEST_P(ChangedFileTest, IsKeptAndNothingIsWrittenUntilForced) {
  const Change& change = GetParam();
  ScratchFolder scratch;
  WriteBytes(scratch.run() / "zone.txt", kZone);
  RunOk(scratch.run(), kArgs);
  const Entries written = ListEntries(scratch.run());
  std::string bytes = written.at(change.file);
  if (change.how == "byte") {
    // The XOR flips one bit, so the middle byte is certain to differ while the length stays: 'a'
    // (0x61) would become 'A' (0x41). A check of the file's size alone would miss it.
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
  } else {
    // Here the bytes already written stay the same and just the length grows by one.
    bytes += '\n';
  }
  WriteBytes(scratch.run() / change.file, bytes);
  // Taken after the change, so that the comparison below covers the changed file as well as those
  // beside it.
  const Entries changed = ListEntries(scratch.run());

  const auto kept = RunSvg(scratch.run(), kArgs);
  ASSERT_TRUE(kept.exited) << DescribeEnd(kept);
  EXPECT_EQ(kept.exitStatus, 1);
  // Only the changed file is named, though the run holds back the others as well.
  EXPECT_EQ(kept.err, "cartrix-svg: " + change.file + kNotOurs + kNoneWritten);
  EXPECT_EQ(CompareEntries(changed, ListEntries(scratch.run())), "");

  std::vector<std::string> forced = kArgs;
  forced.insert(forced.begin(), "--force");
  RunOk(scratch.run(), forced);
  EXPECT_EQ(CompareEntries(written, ListEntries(scratch.run())), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, ChangedFileTest,
    ::testing::Values(Change{"map_keep_0.png", "byte"}, Change{"map_keep_1.png", "end"},
                      Change{"map_keep_0.dds", "byte"}, Change{"map_keep_1.dds", "end"},
                      Change{"map_keep_0.svg", "byte"}, Change{"keep_mapstyles.xml", "byte"},
                      Change{"keep_mapstyles.xml", "end"}),
    [](const ::testing::TestParamInfo<Change>& info) {
      // The file alone would not do as a name, since keep_mapstyles.xml comes twice and test names
      // must differ.
      std::string name;
      // Test names may hold letters, digits and _ only: map_keep_0.png with "byte" becomes
      // map_keep_0_png_byte.
      for (const char c : info.param.file + "_" + info.param.how) name += c == '.' ? '_' : c;
      return name;
    });

// A DDS that no map styles beside it record is no file of this run's.
TEST(GameMapFiles, ADdsWithoutItsStylesIsKept) {
  ScratchFolder scratch;
  WriteBytes(scratch.run() / "zone.txt", kZone);
  RunOk(scratch.run(), kArgs);
  // With the styles goes the record of both DDS files. The PNG and SVG files are still known as
  // the run's own, so the message below does not name them.
  fs::remove(scratch.run() / "keep_mapstyles.xml");
  const Entries before = ListEntries(scratch.run());
  const auto kept = RunSvg(scratch.run(), kArgs);
  ASSERT_TRUE(kept.exited) << DescribeEnd(kept);
  EXPECT_EQ(kept.exitStatus, 1);
  EXPECT_EQ(kept.err, "cartrix-svg: map_keep_0.dds" + kNotOurs + "cartrix-svg: map_keep_1.dds" +
                          kNotOurs + kNoneWritten);
  // The styles file must not come back either: the snapshot was taken after its removal.
  EXPECT_EQ(CompareEntries(before, ListEntries(scratch.run())), "");
}

class PackTest : public ::testing::Test {
 protected:
  // A skip or a failed ASSERT in here keeps the test's body from running, so the tests can rely on
  // the tools, the drawn files and the snapshot.
  void SetUp() override {
    const auto tools = FindImageTools();
    if (!tools) GTEST_SKIP() << "needs identify and convert (Debian imagemagick)";
    tools_ = *tools;
    WriteBytes(scratch_.run() / "zone.txt", kZone);
    RunOk(scratch_.run(), kArgs);
    written_ = ListEntries(scratch_.run());
  }

  // Draws a red box into the PNG, as a player's editor would.
  void TouchUp(const std::string& png, const std::string& geometry) {
    // The PNG is read and written back under the same name, so it no longer has the bytes of the
    // run. Both corners belong to the box: "10,20 29,39" covers 20 x 20 pixels.
    const auto run = RunProgram(tools_.convert, scratch_.run(),
                                {png, "-fill", "#ff0000", "-draw", "rectangle " + geometry, png});
    ASSERT_TRUE(run.exited && run.exitStatus == 0) << DescribeEnd(run) << run.err;
  }

  ScratchFolder scratch_;
  ImageTools tools_;
  // The folder as the first run left it, zone.txt included; tests compare with it after they
  // change files.
  Entries written_;
};

// Compares the whole folder, so packing must also leave the PNG, the styles and the other level as
// they were.
TEST_F(PackTest, TheUntouchedPngGivesTheSameDds) {
  RunOk(scratch_.run(), {"--eq2=keep", "--pack=map_keep_0.png"});
  EXPECT_EQ(CompareEntries(written_, ListEntries(scratch_.run())), "");
}

TEST_F(PackTest, ATouchedUpPngGoesIntoItsDdsInTheSameFrame) {
  TouchUp("map_keep_1.png", "10,20 29,39");
  RunOk(scratch_.run(), {"--eq2=keep", "--pack=map_keep_1.png"});
  const auto dds = DecodeImage(tools_, scratch_.run() / "map_keep_1.dds");
  ASSERT_TRUE(dds.has_value());
  EXPECT_EQ(IdentifyImage(tools_, scratch_.run() / "map_keep_1.dds"), "512 512 DDS DXT1");
  // The first two points are opposite corners of the box and the third lies inside it, so a box
  // shifted by some pixels would show.
  for (const auto& [x, y] : {std::pair{10, 20}, std::pair{29, 39}, std::pair{20, 30}}) {
    const unsigned char* p = dds->At(x, y);
    // DXT1 is lossy, so red may fall to 251, and green and blue together may reach 8.
    EXPECT_LE(255 - p[0], 4) << x << "," << y;
    EXPECT_LE(p[1] + p[2], 8) << x << "," << y;
  }
  // The entries are those of the frame the image was drawn in; the styles
  // record the new DDS, so that a later pack may replace it again.
  const std::string styles = ReadBytes(scratch_.run() / "keep_mapstyles.xml");
  const auto entries = ReadStyleEntries(styles);
  const auto original = ReadStyleEntries(written_.at("keep_mapstyles.xml"));
  // An ASSERT, because the loop uses one index for both lists.
  ASSERT_EQ(entries.size(), original.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The texts are compared, not the numbers read from them, so even another spelling of the same
    // frame fails.
    EXPECT_EQ(entries[i].rectText, original[i].rectText);
    EXPECT_EQ(entries[i].source, original[i].source);
  }
  TouchUp("map_keep_1.png", "40,40 49,49");
  RunOk(scratch_.run(), {"--eq2=keep", "--pack=map_keep_1.png"});

  // Drawing the zone again would undo the touch-up: the PNG is kept.
  const auto redraw = RunSvg(scratch_.run(), kArgs);
  ASSERT_TRUE(redraw.exited) << DescribeEnd(redraw);
  EXPECT_EQ(redraw.exitStatus, 1);
  // The DDS is not named: after packing it counts as the program's own file, unlike the PNG that
  // the editor changed.
  EXPECT_EQ(redraw.err, "cartrix-svg: map_keep_1.png" + kNotOurs + kNoneWritten);
}

TEST_F(PackTest, ThePngOfAnotherFolderGoesIntoTheOutputFolder) {
  fs::create_directory(scratch_.run() / "edits");
  // The copy is touched up and the PNG in the run's folder stays as drawn, so red pixels in the
  // DDS can come from the copy alone.
  fs::copy_file(scratch_.run() / "map_keep_0.png", scratch_.run() / "edits/map_keep_0.png");
  TouchUp("edits/map_keep_0.png", "100,100 109,109");
  // The styles lie in the output folder and not beside the PNG, so the frame has to be found
  // there.
  RunOk(scratch_.run(), {"--eq2=keep", "--output-dir=.", "--pack=edits/map_keep_0.png"});
  EXPECT_FALSE(fs::exists(scratch_.run() / "edits/map_keep_0.dds"));
  const auto dds = DecodeImage(tools_, scratch_.run() / "map_keep_0.dds");
  ASSERT_TRUE(dds.has_value());
  // The point 105,105 lies inside the box from 100,100 to 109,109.
  EXPECT_LE(255 - dds->At(105, 105)[0], 4);
  EXPECT_NE(ReadBytes(scratch_.run() / "map_keep_0.dds"), written_.at("map_keep_0.dds"));
}

TEST_F(PackTest, APngOfAnotherSizeIsRefused) {
  // The ! makes convert ignore the proportions, which gives exactly 200 x 100 pixels.
  const auto run = RunProgram(tools_.convert, scratch_.run(),
                              {"map_keep_0.png", "-resize", "200x100!", "map_keep_0.png"});
  ASSERT_TRUE(run.exited && run.exitStatus == 0) << DescribeEnd(run) << run.err;
  // Taken after the resizing, so a difference can come from the pack alone.
  const Entries before = ListEntries(scratch_.run());
  const auto pack = RunSvg(scratch_.run(), {"--eq2=keep", "--pack=map_keep_0.png"});
  ASSERT_TRUE(pack.exited) << DescribeEnd(pack);
  EXPECT_EQ(pack.exitStatus, 1);
  EXPECT_EQ(pack.err,
            "cartrix-svg: map_keep_0.png: is 200 x 100 pixels, and its frame in "
            "keep_mapstyles.xml is 436 x 506: no DDS made\n");
  EXPECT_EQ(CompareEntries(before, ListEntries(scratch_.run())), "");
}

TEST_F(PackTest, ADdsItDidNotWriteIsKeptUntilForced) {
  // The styles still record the DDS of the first run, which these bytes do not match.
  WriteBytes(scratch_.run() / "map_keep_0.dds", "DDS made by hand\n");
  const Entries before = ListEntries(scratch_.run());
  const auto pack = RunSvg(scratch_.run(), {"--eq2=keep", "--pack=map_keep_0.png"});
  ASSERT_TRUE(pack.exited) << DescribeEnd(pack);
  EXPECT_EQ(pack.exitStatus, 1);
  EXPECT_EQ(pack.err, "cartrix-svg: map_keep_0.dds" + kNotOurs);
  EXPECT_EQ(CompareEntries(before, ListEntries(scratch_.run())), "");
  RunOk(scratch_.run(), {"--eq2=keep", "--force", "--pack=map_keep_0.png"});
  // The PNG was not touched, so the forced pack restores the folder of the first run to the byte.
  EXPECT_EQ(CompareEntries(written_, ListEntries(scratch_.run())), "");
}

TEST_F(PackTest, APngWithoutItsEntryIsRefused) {
  // The copy is a good PNG of the right size, so the missing entry is the one reason to refuse it.
  // The entry is looked up by the file's name: other.png wants images/maps/other.dds.
  fs::copy_file(scratch_.run() / "map_keep_0.png", scratch_.run() / "other.png");
  const auto pack = RunSvg(scratch_.run(), {"--eq2=keep", "--pack=other.png"});
  ASSERT_TRUE(pack.exited) << DescribeEnd(pack);
  EXPECT_EQ(pack.exitStatus, 1);
  EXPECT_EQ(pack.err,
            "cartrix-svg: keep_mapstyles.xml: holds no entry whose image is "
            "images/maps/other.dds\n");
  EXPECT_FALSE(fs::exists(scratch_.run() / "other.dds"));
}

}  // namespace
}  // namespace cartrix::svg::tests
