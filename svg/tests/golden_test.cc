// Golden end-to-end tests of cartrix-svg: each case makes its map files in a
// scratch folder, runs the real binary there, and demands the exit status,
// both output streams and the bytes of every file the folder holds
// afterwards. The files a run makes are kept under fixtures/CASE/; a file
// "(stdout)" there holds the expected standard output. With
// CARTRIX_SVG_UPDATE_GOLDEN set in the environment, a run writes what it made
// there instead, to be looked at before it is committed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "svg_runs.h"

namespace cartrix::svg::tests {
namespace {

namespace fs = std::filesystem;
using cartrix::tests::CompareEntries;
using cartrix::tests::DescribeEnd;
using cartrix::tests::DescribeMismatch;
using cartrix::tests::ListEntries;
using cartrix::tests::MakeEntries;
using cartrix::tests::ScratchFolder;
using cartrix::tests::WriteBytes;

constexpr char kStdoutFile[] = "(stdout)";
const std::string kTryHelp = "Try 'cartrix-svg --help' for more information.\n";

// Hand-made map files with the odd shapes of map packs in the wild.

// Line ends of both kinds, blank lines, blanks and tabs anywhere, a colour
// change and a gap in a run, a segment of no length, labels with commas,
// markup characters, Windows-1252 and UTF-8 bytes and a control character,
// lines that are no records, the exponent form, and no line end at the end.
const std::string kOddShapes =
    "L 0, 0, 0, 100, 0, 0, 0, 0, 0\r\n"
    "L 100,0,0,100,50,0,0,0,0\n"
    "\r\n"
    "  L\t100 , 50 , 0 , 0 , 50 , 0 , 0 , 0 , 0 \r\n"
    "L 0, 50, 0, 0, 0, 0, 255, 0, 0\r\n"
    "# made by hand\r\n"
    "L 20, 20, 0, 20, 20, 0, 0, 0, 255\r\n"
    "P 50, 25, 0, 128, 127, 129, 1, Docks, north side, by the crates\r\n"
    "P 80, 10, 0, 80, 200, 80, 3, <Tom & Jerry's \"Inn\">\r\n"
    "P 20, 40, 0, 0, 0, 0, 2, Caf\xE9 Pier \x01\r\n"
    "P 60, 40, 0, 255, 255, 255, 2, Caf\xC3\xA9 \xE2\x82\xAC 2\r\n"
    "L 1, 2, 3\r\n"
    "P 10, 10, 0, 0, 0, 0, 1, \r\n"
    "L 1.5D+1, 5, 0, 30, 5.5, 0, 0, 160, 0";

// Two levels of one zone and a roof above both.
const std::string kKeep =
    "L 0, 0, -20, 100, 0, -20, 0, 0, 255\r\n"
    "L 100, 0, -20, 100, 100, -5, 0, 0, 255\r\n"
    "L 100, 100, -5, 0, 100, -4, 0, 0, 255\r\n"
    "L 100, 100, -5, 150, 100, -5, 0, 0, 255\r\n"
    "L 20, 20, 0, 80, 20, 10, 240, 160, 0\r\n"
    "L 80, 20, 10, 80, 80, 10, 240, 160, 0\r\n"
    "P 50, 50, -12.5, 128, 127, 129, 1, Cellar\r\n"
    "P 50, 10, 10, 128, 127, 129, 1, Tower top\r\n"
    "P 150, 150, 50, 0, 0, 0, 1, Roof\r\n";

const std::string kSmall = "L 0, 0, 0, 30, 10, 0, 0, 0, 255\r\n";

struct GoldenCase {
  std::string name;  // also the name of its fixture folder
  Entries before;    // the files of the folder before the run
  std::vector<std::string> args;
  int status;
  std::string err;
};

void PrintTo(const GoldenCase& golden, std::ostream* os) { *os << golden.name; }

std::vector<GoldenCase> Cases() {
  const Entries sample = SampleZoneFiles();
  return {
      {"sample-all", sample, {"--all"}, 0, ""},
      {"sample-flipped",
       sample,
       {"--flip-x", "--flip-y", "-o", "flipped.svg", "Forest Ruins 4.txt"},
       0,
       ""},
      {"sample-no-labels", sample, {"--no-labels", "--size=300", "Qeynos Harbor.txt"}, 0, ""},
      {"odd-shapes",
       {{"Odd Shapes.txt", kOddShapes}},
       {"Odd Shapes.txt"},
       0,
       "cartrix-svg: Odd Shapes.txt: warning: 2 lines are not map records (the first is line 6), "
       "skipped\n"},
      {"labels-only",
       {{"labels.txt",
         "P 10, 10, 0, 0, 0, 0, 1, West gate\r\n"
         "P -300, 10, 0, 0, 0, 0, 1, East gate\r\n"}},
       {"labels.txt"},
       0,
       ""},
      {"single-point",
       {{"point.txt", "P 7, 7, 7, 0, 0, 0, 2, Here\r\n"},
        {"dot.txt", "L 7, 7, 7, 7, 7, 7, 255, 0, 0\r\n"}},
       {"point.txt", "dot.txt"},
       0,
       ""},
      {"empty",
       {{"empty.txt", ""}, {"blank.txt", "\r\n \t\r\n\n"}, {"junk.txt", "hello\r\nworld"}},
       {"empty.txt", "blank.txt", "junk.txt"},
       0,
       "cartrix-svg: junk.txt: warning: 2 lines are not map records (the first is line 1), "
       "skipped\n"},
      {"huge",
       {{"huge.txt",
         "L -1D+16, 0, 0, 1D+16, 5D+15, 0, 0, 0, 0\r\nP 0, 0, 0, 0, 0, 0, 1, Middle\r\n"}},
       {"huge.txt"},
       0,
       ""},
      {"level-low",
       {{"Keep.txt", kKeep}},
       {"--height=-20:-5", "-o", "lower.svg", "Keep.txt"},
       0,
       ""},
      {"level-high", {{"Keep.txt", kKeep}}, {"--height", "0:10", "Keep.txt"}, 0, ""},
      {"strict",
       {{"Odd Shapes.txt", kOddShapes}, {"small.txt", kSmall}},
       {"--strict", "Odd Shapes.txt", "small.txt"},
       1,
       "cartrix-svg: Odd Shapes.txt: 2 lines are not map records (the first is line 6): no "
       "picture made (--strict)\n"},
      {"foreign-kept",
       {{"A.txt", kSmall}, {"A.svg", "<svg>touched up</svg>\n"}, {"B.txt", kSmall}},
       {"A.txt", "B.txt"},
       1,
       "cartrix-svg: A.svg: not replaced: cartrix-svg did not write it, or it was changed since "
       "(--force replaces it)\n"},
      {"foreign-forced",
       {{"A.txt", kSmall}, {"A.svg", "<svg>touched up</svg>\n"}},
       {"--force", "A.txt"},
       0,
       ""},
      {"standard-output", {{"small.txt", kSmall}}, {"-o", "-", "small.txt"}, 0, ""},
      {"missing-input",
       {{"small.txt", kSmall}, {"folder.txt/", ""}},
       {"missing.txt", "small.txt", "pic.svg", "folder.txt"},
       1,
       "cartrix-svg: missing.txt: not found\n"
       "cartrix-svg: pic.svg: would be replaced by its own picture: name the picture with -o\n"
       "cartrix-svg: folder.txt: is no regular file\n"},
      {"output-on-input",
       {{"small.txt", kSmall}},
       {"--force", "-o", "small.txt", "small.txt"},
       1,
       "cartrix-svg: small.txt: would be replaced by its own picture: name the picture with -o\n"},
      {"unwritable-output",
       {{"small.txt", kSmall}},
       {"-o", "no folder/small.svg", "small.txt"},
       1,
       "cartrix-svg: no folder/small.svg: cannot be written\n"},
      {"folder-names",
       {{"Caf\xC3\xA9 Pier.txt", kSmall},
        {"Stormwind' Guild Hall.txt", kSmall},
        {"100% #1 & Co.txt", kSmall},
        {"UPPER.TXT", kSmall},
        {"lower.Txt",
         "L 0, 0, 0, 1, 1, 1, 0, 0, 0\r\nP 1, 1, 1, 0, 0, 0, 1, A\r\n"
         "P 1, 1, 1, 0, 0, 0, 1, B\r\n"},
        {"notes.txt", "Remember to map the sewers.\r\n"},
        {"CARTRIXQ.TMP", kSmall},
        {"old.txt/", ""},
        {"readme.md", kSmall}},
       {"--all", "."},
       0,
       ""},
      {"folder-elsewhere",
       {{"maps/", ""}, {"maps/Zone One.txt", kSmall}, {"maps/junk.txt", "x\r\n" + kSmall}},
       {"--all", "maps"},
       0,
       "cartrix-svg: maps/junk.txt: warning: 1 line is not a map record (the first is line 1), "
       "skipped\n"},
      {"folder-missing",
       {},
       {"--all", "nowhere"},
       1,
       "cartrix-svg: nowhere: is no folder that can be read\n"},
      {"version", {}, {"--version"}, 0, ""},
      {"help", {}, {"--help"}, 0, ""},
      {"usage-no-input", {}, {}, 2, "cartrix-svg: no zone file given\n" + kTryHelp},
      {"usage-band",
       {{"Keep.txt", kKeep}},
       {"--height=-5:-20", "Keep.txt"},
       2,
       "cartrix-svg: --height -5:-20: LOW lies above HIGH\n" + kTryHelp},
      {"usage-unknown",
       {{"Keep.txt", kKeep}},
       {"--colour=red", "Keep.txt"},
       2,
       "cartrix-svg: unknown option '--colour'\n" + kTryHelp},
  };
}

// The expected folder: the files before the run, with the fixture's files
// added or in their place.
Entries Expected(const GoldenCase& c, const Entries& made, std::string& out) {
  Entries expected = c.before;
  for (const auto& [name, bytes] : made) {
    if (name == kStdoutFile) {
      out = bytes;
    } else {
      expected[name] = bytes;
    }
  }
  return expected;
}

void Update(const GoldenCase& c, const Entries& after, const std::string& out) {
  const fs::path folder = FixtureFolder(c.name);
  fs::remove_all(folder);
  Entries made;
  for (const auto& [name, bytes] : after) {
    const auto before = c.before.find(name);
    if (before == c.before.end() || before->second != bytes) made[name] = bytes;
  }
  if (!out.empty()) made[kStdoutFile] = out;
  for (const auto& [name, bytes] : made) fs::create_directories((folder / name).parent_path());
  MakeEntries(folder, made);
}

class GoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTest, MakesTheExpectedFilesAndMessages) {
  const GoldenCase& c = GetParam();
  ScratchFolder scratch;
  MakeEntries(scratch.run(), c.before);
  const auto result = RunSvg(scratch.run(), c.args);
  ASSERT_TRUE(result.exited) << DescribeEnd(result);
  EXPECT_EQ(result.exitStatus, c.status);
  EXPECT_EQ(result.err, c.err);
  const Entries after = ListEntries(scratch.run());
  if (std::getenv("CARTRIX_SVG_UPDATE_GOLDEN") != nullptr) {
    Update(c, after, result.out);
    return;
  }
  const fs::path fixtures = FixtureFolder(c.name);
  const Entries made = fs::exists(fixtures) ? ListEntries(fixtures) : Entries();
  std::string out;
  const Entries expected = Expected(c, made, out);
  EXPECT_EQ(DescribeMismatch(out, result.out), "");
  EXPECT_EQ(CompareEntries(expected, after), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                           std::string name;
                           for (const char c : info.param.name) name += c == '-' ? '_' : c;
                           return name;
                         });

// A zone file named in the game's Windows-1252 bytes (as cartrix names the
// file of a zone "Caf\xE9 Pier" on POSIX): the picture keeps the name's
// bytes, its title is UTF-8, and the page links the file by its own bytes.
TEST(FolderNames, Windows1252NamesGiveUtf8TextAndLinksToTheirOwnBytes) {
  ScratchFolder scratch;
  MakeEntries(scratch.run(), {{"Caf\xE9 Pier.txt", kSmall}});
  const auto result = RunSvg(scratch.run(), {"--all"});
  ASSERT_TRUE(result.exited) << DescribeEnd(result);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  const Entries after = ListEntries(scratch.run());
  ASSERT_EQ(after.count("Caf\xE9 Pier.svg"), 1u);
  EXPECT_NE(after.at("Caf\xE9 Pier.svg").find("<title>Caf\xC3\xA9 Pier</title>"),
            std::string::npos);
  const std::string& page = after.at("index.html");
  EXPECT_NE(page.find("<h2>Caf\xC3\xA9 Pier</h2>"), std::string::npos);
  EXPECT_NE(page.find("<img src=\"Caf%E9%20Pier.svg\""), std::string::npos);
}

}  // namespace
}  // namespace cartrix::svg::tests
