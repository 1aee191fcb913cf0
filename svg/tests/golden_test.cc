// Golden end-to-end tests of cartrix-svg: each case makes its map files in a
// scratch folder, runs the real binary there, and demands the exit status,
// both output streams and the bytes of every file the folder holds
// afterwards. The files a run makes are kept under fixtures/CASE/; a file
// "(stdout)" there holds the expected standard output. With
// CARTRIX_SVG_UPDATE_GOLDEN set in the environment, a run writes what it made
// there instead, to be looked at before it is committed.
#include <gtest/gtest.h>

#include <algorithm>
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

// Stands among a fixture's files but is not one of the folder's: Update adds it and Expected takes
// it out again, so no run may make a file of this name.
constexpr char kStdoutFile[] = "(stdout)";
// The last line of every usage error, which are the cases with exit status 2.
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

// For the cases where the names, options or messages matter and any valid zone will do.
const std::string kSmall = "L 0, 0, 0, 30, 10, 0, 0, 0, 255\r\n";

// One run from start to end: before is laid out in a scratch folder, args are given to the program
// there, and status and err are checked exactly. What the run makes is not listed here but kept in
// the fixture folder.
struct GoldenCase {
  std::string name;  // also the name of its fixture folder
  // A name that ends in / stands for a folder and has no bytes, such as "maps/".
  Entries before;    // the files of the folder before the run
  std::vector<std::string> args;
  // 0 when all went well, even with warnings; 1 when an input, an output or a named folder stopped
  // some of the work; 2 for a usage error.
  int status;
  // The whole of standard error, warnings included; empty means that the run must print nothing
  // there.
  std::string err;
};

// Prints the name alone, so that a failure does not pour out the bytes of all the files in before.
void PrintTo(const GoldenCase& golden, std::ostream* os) { *os << golden.name; }

std::vector<GoldenCase> Cases() {
  // Each case takes a copy, so the cases share the sample's bytes but no folder.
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

// The font that Debian's fonts-dejavu-core installs: the game map images'
// label pixels depend on the font.
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Game map images (--eq2) of the sample's zones, and its usage errors and
// refusals.
std::vector<GoldenCase> GameMapCases() {
  const Entries sample = SampleZoneFiles();
  // The program does not make the folder that --output-dir names: without this entry the run would
  // end as eq2-missing-folder does, with "is no folder".
  Entries withFolder = sample;
  withFolder["maps/"] = "";
  // Follows each file's name in the messages. The case that uses it expects three such lines, in
  // the order DDS, PNG, styles, and then the line below.
  const std::string kNotOurs =
      ": not replaced: cartrix-svg did not write it, or it was changed since (--force "
      "replaces it)\n";
  // Holds the name given with --eq2, so it fits the runs with --eq2=harbor alone.
  const std::string kNoneWritten =
      "cartrix-svg: harbor: no file written, so that the images and their map styles stay "
      "together\n";
  // Three files that a run with --eq2=harbor would write, with bytes that are not its own. One
  // case demands that they all stay, the other that --force replaces them.
  Entries foreign = sample;
  foreign["map_harbor_0.png"] = "touched up\n";
  foreign["map_harbor_0.dds"] = "DDS made by hand\n";
  // Well-formed styles, but without an entry: a valid file in this place must be kept just like a
  // broken one.
  foreign["harbor_mapstyles.xml"] = "<Namespace Name=\"MapStyles\"/>\n";
  // In eq2-empty-level the borders -10 and 10 make three levels, 0 to 2. The line lies at height
  // 50 and the point at -50, so level 1 between them holds nothing and brings the warning. The
  // cases give the font both as "--font", kFont and as "--font=" + kFont; GoldenTest looks for
  // these two spellings when it decides whether to skip, so a new case has to use one of them.
  return {
      {"eq2-harbor", sample, {"--eq2=qeynos_harbor", "--font", kFont, "Qeynos Harbor.txt"}, 0, ""},
      {"eq2-antonica-levels-rgba",
       sample,
       {"--eq2=antonica", "--levels=0,14", "--dds=rgba", "--image=120x96", "--background=none",
        "--font=" + kFont, "ANTONICA.TXT"},
       0,
       ""},
      {"eq2-forest-dxt5-folder",
       withFolder,
       {"--eq2=Forest_Ruins_4", "--levels=42", "--dds", "dxt5", "--image=520x100",
        "--background=203040", "--font", kFont, "--output-dir=maps", "Forest Ruins 4.txt"},
       0,
       ""},
      {"eq2-without-labels",
       sample,
       {"--eq2=harbor", "--no-labels", "--image=64x64", "--dds=rgba", "Qeynos Harbor.txt"},
       0,
       ""},
      {"eq2-foreign-files-kept",
       foreign,
       {"--eq2=harbor", "--font", kFont, "Qeynos Harbor.txt"},
       1,
       "cartrix-svg: map_harbor_0.dds" + kNotOurs + "cartrix-svg: map_harbor_0.png" + kNotOurs +
           "cartrix-svg: harbor_mapstyles.xml" + kNotOurs + kNoneWritten},
      {"eq2-foreign-files-forced",
       foreign,
       {"--eq2=harbor", "--force", "--image=64x64", "--dds=rgba", "Qeynos Harbor.txt"},
       0,
       ""},
      {"eq2-usage-name",
       sample,
       {"--eq2=qeynos-harbor", "Qeynos Harbor.txt"},
       2,
       "cartrix-svg: --eq2 wants a NAME of letters, digits and _ only, not 'qeynos-harbor'\n" +
           kTryHelp},
      {"eq2-usage-levels-descending",
       sample,
       {"--eq2=h", "--levels=-30,-54", "Qeynos Harbor.txt"},
       2,
       "cartrix-svg: --levels wants heights in ascending order, separated by commas (such as "
       "-54,-30), not '-30,-54'\n" +
           kTryHelp},
      {"eq2-usage-levels-junk",
       sample,
       {"--eq2=h", "--levels=-54;-30", "Qeynos Harbor.txt"},
       2,
       "cartrix-svg: --levels wants heights in ascending order, separated by commas (such as "
       "-54,-30), not '-54;-30'\n" +
           kTryHelp},
      {"eq2-usage-format",
       sample,
       {"--eq2=h", "--dds=dxt3", "Qeynos Harbor.txt"},
       2,
       "cartrix-svg: --dds wants dxt1, dxt5 or rgba, not 'dxt3'\n" + kTryHelp},
      {"eq2-usage-dxt1-transparent",
       sample,
       {"--eq2=h", "--background=none", "Qeynos Harbor.txt"},
       2,
       "cartrix-svg: --background=none wants --dds=dxt5 or --dds=rgba: DXT1 keeps no "
       "transparency\n" +
           kTryHelp},
      {"eq2-usage-background",
       sample,
       {"--eq2=h", "--background=#d8c8a0", "Qeynos Harbor.txt"},
       2,
       "cartrix-svg: --background wants RRGGBB (six hex digits) or none, not '#d8c8a0'\n" +
           kTryHelp},
      {"eq2-usage-image",
       sample,
       {"--eq2=h", "--image=436x20", "Qeynos Harbor.txt"},
       2,
       "cartrix-svg: --image wants WIDTHxHEIGHT in pixels, each from 32 to 8192, not "
       "'436x20'\n" +
           kTryHelp},
      {"eq2-usage-height",
       sample,
       {"--eq2=h", "--height=-20:-5", "Qeynos Harbor.txt"},
       2,
       "cartrix-svg: --height does not go with --eq2: --levels divides a zone by height\n" +
           kTryHelp},
      {"eq2-usage-flip",
       sample,
       {"--flip-y", "--eq2=h", "Qeynos Harbor.txt"},
       2,
       "cartrix-svg: --flip-y does not go with --eq2: the game's map faces north up\n" + kTryHelp},
      {"eq2-usage-output",
       sample,
       {"--eq2=h", "-o", "h.svg", "Qeynos Harbor.txt"},
       2,
       "cartrix-svg: -o does not go with --eq2: --output-dir names the folder\n" + kTryHelp},
      {"eq2-usage-two-zones",
       sample,
       {"--eq2=h", "Qeynos Harbor.txt", "ANTONICA.TXT"},
       2,
       "cartrix-svg: --eq2 draws one zone file, and 2 are given\n" + kTryHelp},
      {"eq2-usage-without-eq2",
       sample,
       {"--levels=0", "Qeynos Harbor.txt"},
       2,
       "cartrix-svg: --levels goes with --eq2 only\n" + kTryHelp},
      {"eq2-usage-pack-with-zone",
       sample,
       {"--eq2=h", "--pack=map_h_0.png", "Qeynos Harbor.txt"},
       2,
       "cartrix-svg: --pack takes no zone file: it packs the PNG it names\n" + kTryHelp},
      {"eq2-missing-font",
       sample,
       {"--eq2=h", "--font=nowhere.ttf", "Qeynos Harbor.txt"},
       1,
       "cartrix-svg: nowhere.ttf: cannot be read as a TrueType font\n"},
      {"eq2-no-records",
       {{"empty.txt", "# nothing yet\r\n"}},
       {"--eq2=h", "empty.txt"},
       1,
       "cartrix-svg: empty.txt: holds no map records: no game map made\n"},
      {"eq2-empty-level",
       {{"tower.txt", "L 0, 0, 50, 40, 0, 50, 0, 0, 255\r\nP 10, 10, -50, 200, 30, 30, 1, \r\n"}},
       {"--eq2=tower", "--levels=-10,10", "--image=32x32", "--dds=rgba", "tower.txt"},
       0,
       "cartrix-svg: tower.txt: warning: level 1 holds nothing: its images are empty, in the "
       "frame of the whole zone\n"},
      {"eq2-missing-folder",
       sample,
       {"--eq2=h", "--output-dir=maps", "Qeynos Harbor.txt"},
       1,
       "cartrix-svg: maps: is no folder\n"},
  };
}

// The expected folder: the files before the run, with the fixture's files
// added or in their place.
Entries Expected(const GoldenCase& c, const Entries& made, std::string& out) {
  // Starting from the files before the run means that inputs need no copy in the fixtures, and
  // that a run which changes or removes one fails.
  Entries expected = c.before;
  for (const auto& [name, bytes] : made) {
    // This entry is the expected standard output. When the fixture has none, out keeps what the
    // caller put there, so the caller must pass an empty string.
    if (name == kStdoutFile) {
      out = bytes;
    } else {
      expected[name] = bytes;
    }
  }
  return expected;
}

// The counterpart of Expected: keeps what the run added or changed, so that laying it over
// c.before gives the folder after the run again. A file that the run removed cannot be recorded
// this way.
void Update(const GoldenCase& c, const Entries& after, const std::string& out) {
  const fs::path folder = FixtureFolder(c.name);
  // Removes the old fixture first, or files that the run no longer makes would stay and be
  // expected from then on.
  fs::remove_all(folder);
  Entries made;
  for (const auto& [name, bytes] : after) {
    const auto before = c.before.find(name);
    // A file with the bytes it had before is left out. A foreign A.svg that the run kept is thus
    // not stored, while one replaced by --force is.
    if (before == c.before.end() || before->second != bytes) made[name] = bytes;
  }
  // Empty output is not stored, as Expected leaves out empty when the entry is absent.
  if (!out.empty()) made[kStdoutFile] = out;
  // A name may lie in a subfolder, as with the cases that write into maps, so the parent folders
  // are made before the files.
  for (const auto& [name, bytes] : made) fs::create_directories((folder / name).parent_path());
  MakeEntries(folder, made);
}

// Holds no state, so both lists of cases below can use it and each case starts from its own
// scratch folder.
class GoldenTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTest, MakesTheExpectedFilesAndMessages) {
  const GoldenCase& c = GetParam();
  // Only the cases that name this font are skipped when it is missing, because their label pixels
  // would differ with another one; the rest still run.
  if (std::find(c.args.begin(), c.args.end(), kFont) != c.args.end() ||
      std::find(c.args.begin(), c.args.end(), "--font=" + kFont) != c.args.end()) {
    if (!fs::exists(kFont)) GTEST_SKIP() << "needs " << kFont << " (Debian fonts-dejavu-core)";
  }
  ScratchFolder scratch;
  MakeEntries(scratch.run(), c.before);
  const auto result = RunSvg(scratch.run(), c.args);
  // A program that did not exit by itself has no status to compare, and its files would not be
  // worth recording, so the test ends here.
  ASSERT_TRUE(result.exited) << DescribeEnd(result);
  // Status and messages are checked before the branch for updating: they stand in the case itself,
  // so an update reports a mismatch in them instead of recording it.
  EXPECT_EQ(result.exitStatus, c.status);
  EXPECT_EQ(result.err, c.err);
  const Entries after = ListEntries(scratch.run());
  // The variable counts as set whatever its value, even an empty one.
  if (std::getenv("CARTRIX_SVG_UPDATE_GOLDEN") != nullptr) {
    Update(c, after, result.out);
    // The fixture was just written from this run, so a comparison with it would prove nothing.
    return;
  }
  const fs::path fixtures = FixtureFolder(c.name);
  // A case that makes no files and prints nothing may have no fixture folder. Then the files from
  // before the run are all that is expected.
  const Entries made = fs::exists(fixtures) ? ListEntries(fixtures) : Entries();
  std::string out;
  // Has to come before the comparison of the output, since this call fills out.
  const Entries expected = Expected(c, made, out);
  EXPECT_EQ(DescribeMismatch(out, result.out), "");
  // Compares the folder as a whole, so a leftover temporary file or an unexpected picture fails
  // the case too.
  EXPECT_EQ(CompareEntries(expected, after), "");
}

// GoogleTest takes letters, digits and _ in a test's name, so eq2-usage-name becomes
// eq2_usage_name. Two cases whose names differ just in - and _ would collide.
std::string CaseName(const ::testing::TestParamInfo<GoldenCase>& info) {
  std::string name;
  for (const char c : info.param.name) name += c == '-' ? '_' : c;
  return name;
}

// The first argument becomes the prefix of the test names, so the two lists can be run apart:
// Cases/GoldenTest.* or GameMaps/GoldenTest.*.
INSTANTIATE_TEST_SUITE_P(Cases, GoldenTest, ::testing::ValuesIn(Cases()), CaseName);
INSTANTIATE_TEST_SUITE_P(GameMaps, GoldenTest, ::testing::ValuesIn(GameMapCases()), CaseName);

// A zone file named in the game's Windows-1252 bytes (as cartrix names the
// file of a zone "Caf\xE9 Pier" on POSIX): the picture keeps the name's
// bytes, its title is UTF-8, and the page links the file by its own bytes.
TEST(FolderNames, Windows1252NamesGiveUtf8TextAndLinksToTheirOwnBytes) {
  ScratchFolder scratch;
  // The space after \xE9 also ends the escape; a hex digit in its place would be read as part of
  // it.
  MakeEntries(scratch.run(), {{"Caf\xE9 Pier.txt", kSmall}});
  const auto result = RunSvg(scratch.run(), {"--all"});
  ASSERT_TRUE(result.exited) << DescribeEnd(result);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  const Entries after = ListEntries(scratch.run());
  // An ASSERT, since the lookup on the next line throws when the picture is missing.
  ASSERT_EQ(after.count("Caf\xE9 Pier.svg"), 1u);
  // The byte E9 is U+00E9 in Windows-1252, which UTF-8 writes as the two bytes C3 A9.
  EXPECT_NE(after.at("Caf\xE9 Pier.svg").find("<title>Caf\xC3\xA9 Pier</title>"),
            std::string::npos);
  const std::string& page = after.at("index.html");
  EXPECT_NE(page.find("<h2>Caf\xC3\xA9 Pier</h2>"), std::string::npos);
  // The link has to escape the file name's own byte, so E9 becomes %E9 and the space %20. %C3%A9,
  // the UTF-8 form, would name a file that does not exist.
  EXPECT_NE(page.find("<img src=\"Caf%E9%20Pier.svg\""), std::string::npos);
}

}  // namespace
}  // namespace cartrix::svg::tests
