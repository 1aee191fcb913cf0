// Golden end-to-end tests: each case writes a small log (and any files that
// exist before the run) into a scratch folder, runs the real cartrix binary
// there one or more times, and demands the exact standard output, exit status
// and bytes of every file the folder holds afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "host/testing/log_line.h"
#include "run_cartrix.h"

namespace cartrix::tests {
namespace {

namespace fs = std::filesystem;
using host::testing::LogLinePrefix;

// The log every case writes, under a name of the game's shape that is not a
// valid 8.3 name, so that it is reached through its short alias.
constexpr std::string_view kLog = "eq2log_Bob.txt";

// --- Log lines ---------------------------------------------------------------

// The player's own sentence in the current form, with a blank after the comma.
std::string Say(std::string_view text) {
  return LogLinePrefix() + "You say, \"" + std::string(text) + "\"";
}
// The same in the classic form of older logs.
std::string SayClassic(std::string_view text) {
  return LogLinePrefix() + "You say,\"" + std::string(text) + "\"";
}
// A location report; numbers is "first, second, third" as the game writes it.
std::string Loc(std::string_view numbers) {
  return LogLinePrefix() + "Your location is " + std::string(numbers) +
         ".  Your orientation is 87.10, your pitch is 0.00, and your roll is 0.00";
}
std::string Enter(std::string_view zone) {
  return LogLinePrefix() + "You have entered " + std::string(zone) + ".";
}
std::string Noise() {
  return LogLinePrefix() + "You hit a gnoll for 42 points of crushing damage.";
}
std::string Chat() { return LogLinePrefix() + "Somebody shouts, \"LFG\""; }

// Points used throughout. Each number loses its last character and is then
// rounded half up, so these come out as the whole numbers in the comments;
// records write them in the order first, third, second.
constexpr std::string_view kA = "1.00, 2.00, 3.00";   // (1, 2, 3)   -> " 1,  3,  2"
constexpr std::string_view kB = "4.00, 5.00, 6.00";   // (4, 5, 6)   -> " 4,  6,  5"
constexpr std::string_view kC = "-5.00, 0.00, 7.00";  // (-5, 0, 7)  -> "-5,  7,  0"

// Lines joined with CR LF after each one: used for logs and for the expected
// contents of zone and staging files alike.
std::string CrLf(std::initializer_list<std::string> lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// A long-form failure report with its address masked.
std::string Report(std::string_view text) {
  return "\r\n" + std::string(text) + " in line No line number in module CARTRIX  at address " +
         std::string(kAddressMask) + "\r\n";
}

const std::string kHelpStatusLine =
    "Exit statuses and what to do: EXIT STATUS in man cartrix or cartrix.txt\r\n";

// The expected bytes of a file that must be there, whatever it holds (the
// resume file, whose fingerprints its own tests check).
const std::string kAnyBytes = "<any bytes>";

const std::string kRenameRefused = "ERROR! LFNRen Function did not complete successfully.\r\n";

const std::string kOptions =
    "\r\n"
    "  --new LOG      file only what LOG gained since the last --new or --follow\r\n"
    "  --follow LOG   the same, then file each new line as the game writes it\r\n"
    "  --help         show this text\r\n"
    "  --version      show the version\r\n";

const std::string kUsage =
    "Cartrix -- Extracts 3D Text Maps from game log files\r\n"
    "CARTRIX srcfile.ext\r\n"
    "   Using special commands in /say such as 'BEGIN OUTLINE WATER' or \r\n"
    "   'BEGIN OUTLINE COLOR 255 0 255' and 'END OUTLINE' to designate when the \r\n"
    "   /loc command should be interpreted and sent to the output file(s).\r\n"
    "   Output files are named the same as the zone name with a .txt extension. \r\n"
    "   For example, in EQ2, /loc data between a BEGIN and END for the zone 'Forest \r\n"
    "   Ruins 4' would create / append the data to the file 'Forest Ruins 4.txt'\r\n"
    "   The resulting files can be viewed using programs such as Plotvu.  After all \r\n"
    "   log files have been processed for a zone, you may want to use Corralex.exe \r\n"
    "   to create a bounding box (at the next 1000 bound) around the zone map. \r\n"
    " NOTE: Requires 32-bit OS supporting Long File Names!\r\n";

// Record lines met in many cases, spelled out.
const std::string kPathAB = "L  1,  3,  2,  4,  6,  5,  240,  160,  0";
const std::string kPathBC = "L  4,  6,  5, -5,  7,  0,  240,  160,  0";
const std::string kOutlineAB = "L  1,  3,  2,  4,  6,  5,  0,  0,  0";
const std::string kOutlineBC = "L  4,  6,  5, -5,  7,  0,  0,  0,  0";
const std::string kOldLabel = "P  9,  9,  9, 128, 127, 129, 1, Old";

// A zone name of 252 characters: with ".txt" its file name is longer than any
// file system here accepts, so the rename that would create it is refused
// (whoever runs the test), while no alias of it can exist.
std::string OverlongZone() {
  std::string zone;
  while (zone.size() < 252) zone += "Endless Road ";
  zone.resize(252);
  return zone;
}

// --- Cases -------------------------------------------------------------------

struct CaseRun {
  std::string log;       // the bytes of kLog, written just before this run
  std::string out = "";  // expected standard output; kAddressMask stands for the address
  int status = 0;
  std::vector<std::string> args = {std::string(kLog)};
  bool writeLog = true;
};

struct GoldenCase {
  std::string name;
  std::vector<CaseRun> runs;
  // Every entry of the folder after the last run. The log is added with the
  // bytes the last run was given, unless the case names it itself.
  Entries after;
  Entries before = {};
  bool readOnlyFolder = false;  // the folder is made read-only during the runs
};

void PrintTo(const GoldenCase& golden, std::ostream* os) { *os << golden.name; }

std::string CaseName(const testing::TestParamInfo<GoldenCase>& info) { return info.param.name; }

class GoldenTest : public testing::TestWithParam<GoldenCase> {};

// Reports a mismatch text (empty when all is well) as it is, without the
// escaping that a comparison of strings would add.
void ExpectNoMismatch(std::string_view what, const std::string& mismatch) {
  if (!mismatch.empty()) ADD_FAILURE() << what << ":\n" << mismatch;
}

TEST_P(GoldenTest, GivesExactOutputAndFiles) {
  const GoldenCase& golden = GetParam();
  if (golden.readOnlyFolder && !TestsPosixBuild()) GTEST_SKIP() << "POSIX only: folder permissions";
  if (golden.readOnlyFolder && geteuid() == 0) {
    GTEST_SKIP() << "run as root, a read-only folder does not refuse a rename";
  }
  ScratchFolder scratch;
  MakeEntries(scratch.run(), golden.before);
  const std::string* lastLog = nullptr;
  for (std::size_t i = 0; i < golden.runs.size(); ++i) {
    const CaseRun& run = golden.runs[i];
    SCOPED_TRACE("run " + std::to_string(i + 1) + " of " + std::to_string(golden.runs.size()));
    if (run.writeLog) {
      WriteBytes(scratch.run() / kLog, run.log);
      lastLog = &run.log;
    }
    if (golden.readOnlyFolder) fs::permissions(scratch.run(), fs::perms(0555));
    const RunResult result = RunCartrix(scratch.run(), run.args);
    if (golden.readOnlyFolder) fs::permissions(scratch.run(), fs::perms(0755));
    ASSERT_TRUE(result.exited) << DescribeEnd(result) << "\nstderr: " << result.err;
    EXPECT_EQ(result.exitStatus, run.status);
    ExpectNoMismatch("standard output", DescribeMismatch(run.out, MaskAddresses(result.out)));
    ExpectNoMismatch("standard error", DescribeMismatch("", result.err));
  }

  Entries outside = ListEntries(scratch.outer());
  std::erase_if(outside, [](const auto& entry) { return entry.first.starts_with("RUN/"); });
  ExpectNoMismatch("written outside the run folder", CompareEntries({}, outside));

  Entries expected = golden.after;
  if (lastLog != nullptr) expected.try_emplace(std::string(kLog), *lastLog);
  const Entries actual = ListEntries(scratch.run());
  // A file whose bytes a case leaves open needs only to be there.
  for (auto& [name, bytes] : expected) {
    if (bytes == kAnyBytes && actual.count(name) != 0) bytes = actual.at(name);
  }
  ExpectNoMismatch("files after the runs", CompareEntries(expected, actual));
}

// A drawing with one segment, A to B in the path colour.
std::string PathAB() { return CrLf({Say("BEGIN PATH"), Loc(kA), Loc(kB)}); }

std::vector<GoldenCase> DrawingCases() {
  return {
      {"WalkBecomesChain",
       {{CrLf({Noise(), Loc(kA), Say("BEGIN OUTLINE"), Loc(kA), Loc(kB), Loc(kC),
               Say("END OUTLINE"), Loc(kA)})}},
       {{"UNKNOWN0.TXT", CrLf({kOutlineAB, kOutlineBC})},
        {"CARTRIXQ.TMP", CrLf({kOutlineAB, kOutlineBC})}}},
      {"LocationNumbersLoseLastCharacterAndRoundHalfUp",
       {{CrLf({Say("BEGIN OUTLINE"), Loc(kA), Loc("100.25, -20.75, 3000.50"),
               Loc("-1,234.56, 56.78, 901.23"), Loc("2.50, -2.50, 0.49"),
               LogLinePrefix() + "Your location is 7.00, 8.00, 9.00."})}},
       {{"UNKNOWN0.TXT", CrLf({"L  1,  3,  2,  100,  3001, -21,  0,  0,  0",
                               "L  100,  3001, -21, -1234,  901,  57,  0,  0,  0",
                               "L -1234,  901,  57,  3,  0, -2,  0,  0,  0",
                               "L  3,  0, -2,  7,  9,  8,  0,  0,  0"})},
        {"CARTRIXQ.TMP", CrLf({"L  1,  3,  2,  100,  3001, -21,  0,  0,  0",
                               "L  100,  3001, -21, -1234,  901,  57,  0,  0,  0",
                               "L -1234,  901,  57,  3,  0, -2,  0,  0,  0",
                               "L  3,  0, -2,  7,  9,  8,  0,  0,  0"})}}},
      // -1 is a coordinate like any other, on each axis, in all three and
      // when reached by rounding ("-0.60" loses its 0 and rounds to -1).
      {"MinusOnePointsChainLikeAnyOther",
       {{CrLf({Say("BEGIN PATH"), Loc(kA), Loc("-1.00, 5.00, 5.00"), Loc("5.00, -1.00, 5.00"),
               Loc("5.00, 5.00, -0.60"), Loc("-1.00, -1.00, -1.00"), Loc(kB), Say("END PATH"),
               Loc(kC), Say("BEGIN PATH"), Loc("-1.00, -1.00, -1.00"), Loc(kC)})}},
       {{"UNKNOWN0.TXT", CrLf({"L  1,  3,  2, -1,  5,  5,  240,  160,  0",
                               "L -1,  5,  5,  5,  5, -1,  240,  160,  0",
                               "L  5,  5, -1,  5, -1,  5,  240,  160,  0",
                               "L  5, -1,  5, -1, -1, -1,  240,  160,  0",
                               "L -1, -1, -1,  4,  6,  5,  240,  160,  0",
                               "L -1, -1, -1, -5,  7,  0,  240,  160,  0"})},
        {"CARTRIXQ.TMP", CrLf({"L  1,  3,  2, -1,  5,  5,  240,  160,  0",
                               "L -1,  5,  5,  5,  5, -1,  240,  160,  0",
                               "L  5,  5, -1,  5, -1,  5,  240,  160,  0",
                               "L  5, -1,  5, -1, -1, -1,  240,  160,  0",
                               "L -1, -1, -1,  4,  6,  5,  240,  160,  0",
                               "L -1, -1, -1, -5,  7,  0,  240,  160,  0"})}}},
      {"BeginPathColour",
       {{PathAB()}},
       {{"UNKNOWN0.TXT", CrLf({kPathAB})}, {"CARTRIXQ.TMP", CrLf({kPathAB})}}},
      {"ColourWordsMaskedTo255",
       {{CrLf({Say("BEGIN OUTLINE COLOR 300 -1 2.9"), Loc(kA), Loc(kB)})}},
       {{"UNKNOWN0.TXT", CrLf({"L  1,  3,  2,  4,  6,  5,  44,  255,  2"})},
        {"CARTRIXQ.TMP", CrLf({"L  1,  3,  2,  4,  6,  5,  44,  255,  2"})}}},
      {"LowerCaseColourOverridesPathColourMissingWordsZero",
       {{CrLf({Say("BEGIN PATH color 255"), Loc(kA), Loc(kB)})}},
       {{"UNKNOWN0.TXT", CrLf({"L  1,  3,  2,  4,  6,  5,  255,  0,  0"})},
        {"CARTRIXQ.TMP", CrLf({"L  1,  3,  2,  4,  6,  5,  255,  0,  0"})}}},
      {"BeginWithoutEndContinuesChainInNewColour",
       {{CrLf({Say("BEGIN OUTLINE COLOR 1 2 3"), Loc(kA), Loc(kB), Say("BEGIN PATH"), Loc(kC)})}},
       {{"UNKNOWN0.TXT", CrLf({"L  1,  3,  2,  4,  6,  5,  1,  2,  3", kPathBC})},
        {"CARTRIXQ.TMP", CrLf({"L  1,  3,  2,  4,  6,  5,  1,  2,  3", kPathBC})}}},
      {"OnlyAnExactBeginSentenceStartsDrawing",
       {{CrLf({Say("begin outline"), Loc(kA), Loc(kB), Say("BEGIN  OUTLINE"), Loc(kA), Loc(kB),
               LogLinePrefix() + "You say to the group, \"BEGIN PATH\"", Loc(kA), Loc(kB),
               Say("BEGIN outline water"), Loc(kA), Loc(kB)})}},
       {{"UNKNOWN0.TXT", CrLf({kOutlineAB})}, {"CARTRIXQ.TMP", CrLf({kOutlineAB})}}},
      {"PlaceRecordsInBothStyles",
       {{CrLf({Say("BEGIN OUTLINE"), Loc("120.00, -30.00, 45.00"), Say("PLACE Gate"),
               Say("PLACE Zone to the docks"), Say("PLACE zone gate"), Say("PLACE "),
               Say("END OUTLINE"), Say("PLACE Lost")})}},
       {{"UNKNOWN0.TXT", CrLf({"P  120,  45, -30, 128, 127, 129, 1, Gate",
                               "P  120,  45, -30, 80, 200, 80, 3, Zone to the docks",
                               "P  120,  45, -30, 128, 127, 129, 1, zone gate",
                               "P  120,  45, -30, 128, 127, 129, 1, "})},
        {"CARTRIXQ.TMP", CrLf({"P  120,  45, -30, 128, 127, 129, 1, Gate",
                               "P  120,  45, -30, 80, 200, 80, 3, Zone to the docks",
                               "P  120,  45, -30, 128, 127, 129, 1, zone gate",
                               "P  120,  45, -30, 128, 127, 129, 1, "})}}},
      {"PlaceUsesLocationReportedBeforeDrawing",
       {{CrLf({Loc(kA), Say("BEGIN PATH"), Say("PLACE Camp"), Loc(kB)})}},
       {{"UNKNOWN0.TXT", CrLf({"P  1,  3,  2, 128, 127, 129, 1, Camp"})},
        {"CARTRIXQ.TMP", CrLf({"P  1,  3,  2, 128, 127, 129, 1, Camp"})}}},
      {"ClassicSayForm",
       {{CrLf({SayClassic("BEGIN PATH"), Loc(kA), SayClassic("PLACE Gate"), Loc(kB),
               SayClassic("END PATH"), Loc(kC)})}},
       {{"UNKNOWN0.TXT", CrLf({"P  1,  3,  2, 128, 127, 129, 1, Gate", kPathAB})},
        {"CARTRIXQ.TMP", CrLf({"P  1,  3,  2, 128, 127, 129, 1, Gate", kPathAB})}}},
      {"CurrentSayForm",
       {{CrLf({Say("BEGIN PATH"), Loc(kA), Say("PLACE Gate"), Loc(kB), Say("END PATH"), Loc(kC)})}},
       {{"UNKNOWN0.TXT", CrLf({"P  1,  3,  2, 128, 127, 129, 1, Gate", kPathAB})},
        {"CARTRIXQ.TMP", CrLf({"P  1,  3,  2, 128, 127, 129, 1, Gate", kPathAB})}}},
  };
}

std::vector<GoldenCase> ZoneCases() {
  return {
      {"ZoneChangeCommitsPendingRecords",
       {{CrLf({Say("BEGIN PATH"), Loc(kA), Loc(kB), Enter("Qeynos"), Say("BEGIN OUTLINE"), Loc(kB),
               Loc(kC)})}},
       {{"UNKNOWN0.TXT", CrLf({kPathAB})},
        {"QEYNOS.TXT", CrLf({kOutlineBC})},
        {"CARTRIXQ.TMP", CrLf({kOutlineBC})}}},
      {"ZoneChangeWithNothingPendingCommitsNothing",
       {{CrLf({Say("BEGIN PATH"), Loc(kA), Enter("Qeynos"), Say("BEGIN PATH"), Loc(kB), Loc(kC)})}},
       {{"QEYNOS.TXT", CrLf({kPathBC})}, {"CARTRIXQ.TMP", CrLf({kPathBC})}}},
      {"SameZoneAgainCutsChainButCommitsNothing",
       {{CrLf({Enter("Qeynos"), Say("BEGIN PATH"), Loc(kA), Loc(kB), Enter("Qeynos"), Loc(kC),
               Say("BEGIN OUTLINE"), Loc(kC), Loc(kA)})}},
       {{"QEYNOS.TXT", CrLf({kPathAB, "L -5,  7,  0,  1,  3,  2,  0,  0,  0"})},
        {"CARTRIXQ.TMP", CrLf({kPathAB, "L -5,  7,  0,  1,  3,  2,  0,  0,  0"})}}},
      {"ZoneNamesDifferingInCaseAreTwoZonesOneFile",
       {{CrLf({Enter("Qeynos"), Say("BEGIN PATH"), Loc(kA), Loc(kB), Enter("qeynos"),
               Say("BEGIN OUTLINE"), Loc(kB), Loc(kC)})}},
       {{"QEYNOS.TXT", CrLf({kPathAB, kOutlineBC})}, {"CARTRIXQ.TMP", CrLf({kOutlineBC})}}},
      {"LabelsOnlyStayInTheirZone",
       {{CrLf({Enter("Qeynos"), Say("BEGIN OUTLINE"), Loc(kA), Say("PLACE Bank"),
               Enter("Forest Ruins 4"), Say("BEGIN PATH"), Loc(kB), Loc(kC)})}},
       {{"QEYNOS.TXT", CrLf({"P  1,  3,  2, 128, 127, 129, 1, Bank"})},
        {"Forest Ruins 4.txt", CrLf({kPathBC})}}},
      {"NewLongZoneCreatedByRename",
       {{CrLf({Enter("Forest Ruins 4"), Say("BEGIN PATH"), Loc(kA), Loc(kB)})}},
       {{"Forest Ruins 4.txt", CrLf({kPathAB})}}},
      {"RenameMidLogThenStagingFileMadeAgain",
       {{CrLf({Enter("Forest Ruins 4"), Say("BEGIN PATH"), Loc(kA), Loc(kB), Enter("Qeynos"),
               Say("BEGIN OUTLINE"), Loc(kB), Loc(kC)})}},
       {{"Forest Ruins 4.txt", CrLf({kPathAB})},
        {"QEYNOS.TXT", CrLf({kOutlineBC})},
        {"CARTRIXQ.TMP", CrLf({kOutlineBC})}}},
      {"EmptyStagingFileRenamedToEmptyZoneFile",
       {{CrLf({Noise(), Enter("Forest Ruins 4"), Chat()})}},
       {{"Forest Ruins 4.txt", ""}}},
      {"LogWithoutMarkersCommitsUnknown0",
       {{CrLf({Noise(), Chat(),
               LogLinePrefix() + "YOU hit a wolf for a critical of 150 crushing damage."})}},
       {{"UNKNOWN0.TXT", ""}, {"CARTRIXQ.TMP", ""}}},
      {"EmptyLog", {{""}}, {{"UNKNOWN0.TXT", ""}, {"CARTRIXQ.TMP", ""}}},
      // Notices in the zone sentence neither change the zone nor end the
      // drawing, also after a doubled blank; a zone change after them does.
      {"AreaNoticesAreNotZoneLines",
       {{CrLf(
           {Enter("Qeynos Harbor"), Say("BEGIN PATH"), Loc(kA),
            Enter("an area where you may not summon a mount"), Loc(kB),
            LogLinePrefix() + "You have entered  an area where levitation effects do not function.",
            Loc(kC), Enter("an Arena (PvP) area"), Loc(kA), Enter("Qeynos"), Say("BEGIN OUTLINE"),
            Loc(kB), Loc(kC)})}},
       {{"Qeynos Harbor.txt", CrLf({kPathAB, kPathBC, "L -5,  7,  0,  1,  3,  2,  240,  160,  0"})},
        {"QEYNOS.TXT", CrLf({kOutlineBC})},
        {"CARTRIXQ.TMP", CrLf({kOutlineBC})}}},
      // Blanks around a zone name are not part of it: padded and plain names
      // are one zone and one file, short or long, also in a later run.
      {"PaddedZoneNamesAreThePlainZone",
       {{CrLf({LogLinePrefix() + "You have entered  The Estate of Unrest.", Say("BEGIN PATH"),
               Loc(kA), Loc(kB), Enter("Qeynos  "), Say("BEGIN OUTLINE"), Loc(kB), Loc(kC),
               Enter("  Qeynos"), Loc(kA), Enter("The Estate of Unrest"), Say("BEGIN PATH"),
               Loc(kB), Loc(kC)})},
        {CrLf({Enter("   The Estate of Unrest  "), Say("BEGIN OUTLINE"), Loc(kA), Loc(kB)})}},
       {{"The Estate of Unrest.txt", CrLf({kPathAB, kPathBC, kOutlineAB})},
        {"QEYNOS.TXT", CrLf({kOutlineBC})},
        {"CARTRIXQ.TMP", CrLf({kOutlineAB})}}},
      // Long zone names are filed under a name every system can hold; the
      // zone comparison still uses the zone name.
      {"LongZoneNamesFiledUnderPortableNames",
       {{CrLf({Enter("Sanctum: Lost Halls"), Say("BEGIN PATH"), Loc(kA), Loc(kB),
               Enter("Pillars of Flame."), Say("BEGIN OUTLINE"), Loc(kB), Loc(kC),
               Enter("Sanctum_ Lost Halls"), Say("BEGIN PATH"), Loc(kB), Loc(kC),
               Enter("Sanctum: Lost Halls"), Loc(kA), Enter("Pillars of Flame . ."),
               Say("BEGIN OUTLINE"), Loc(kA), Loc(kB)})},
        {CrLf({Enter("Pillars of Flame"), Say("BEGIN PATH"), Loc(kA), Loc(kB)})}},
       {{"Sanctum_ Lost Halls.txt", CrLf({kPathAB, kPathBC})},
        {"Pillars of Flame.txt", CrLf({kOutlineBC, kOutlineAB, kPathAB})},
        {"CARTRIXQ.TMP", CrLf({kPathAB})}}},
      {"StaleStagingFileIsEmptiedWhateverItsCase",
       {{PathAB()}},
       {{"cartrixq.tmp", CrLf({kPathAB})}, {"UNKNOWN0.TXT", CrLf({kPathAB})}},
       {{"cartrixq.tmp", CrLf({"L  9,  9,  9,  9,  9,  9,  0,  0,  0"})}}},
  };
}

// Each character that a Windows file name cannot hold, in a long zone name:
// the zone's file holds "_" in its place, whether the commit makes the file
// (every other character) or finds it and appends to it.
std::vector<GoldenCase> PortableNameCases() {
  const std::pair<char, std::string_view> characters[] = {
      {':', "Colon"}, {'<', "Less"},     {'>', "Greater"}, {'"', "Quote"},
      {'|', "Bar"},   {'?', "Question"}, {'*', "Star"},
  };
  std::vector<GoldenCase> cases;
  bool existing = false;
  for (const auto& [character, what] : characters) {
    const std::string zone = std::string("Hall ") + character + " of Rest";
    const std::string file = "Hall _ of Rest.txt";
    GoldenCase golden{"LongZoneWith" + std::string(what),
                      {{CrLf({Enter(zone), Say("BEGIN OUTLINE"), Loc(kB), Loc(kC)})}},
                      {{file, CrLf({kOutlineBC})}}};
    if (existing) {
      golden.before = {{file, CrLf({kOldLabel})}};
      golden.after = {{file, CrLf({kOldLabel, kOutlineBC})}, {"CARTRIXQ.TMP", CrLf({kOutlineBC})}};
    }
    cases.push_back(std::move(golden));
    existing = !existing;
  }
  return cases;
}

std::vector<GoldenCase> AppendCases() {
  return {
      {"SecondRunAppendsToShortZoneInOtherCase",
       {{CrLf({Enter("Qeynos"), Say("BEGIN PATH"), Loc(kA), Loc(kB)})},
        {CrLf({Enter("qeynos"), Say("BEGIN OUTLINE"), Loc(kB), Loc(kC)})}},
       {{"QEYNOS.TXT", CrLf({kPathAB, kOutlineBC})}, {"CARTRIXQ.TMP", CrLf({kOutlineBC})}}},
      {"SecondRunAppendsToLongZoneInOtherCase",
       {{CrLf({Enter("Forest Ruins 4"), Say("BEGIN PATH"), Loc(kA), Loc(kB)})},
        {CrLf({Enter("FOREST RUINS 4"), Say("BEGIN OUTLINE"), Loc(kB), Loc(kC)})}},
       {{"Forest Ruins 4.txt", CrLf({kPathAB, kOutlineBC})}, {"CARTRIXQ.TMP", CrLf({kOutlineBC})}}},
      {"ExistingLowerCaseUnknown0AppendedTo",
       {{PathAB()}},
       {{"unknown0.txt", CrLf({kOldLabel, kPathAB})}, {"CARTRIXQ.TMP", CrLf({kPathAB})}},
       {{"unknown0.txt", CrLf({kOldLabel})}}},
      {"AppendOverwritesEndOfFileMark",
       {{CrLf({Enter("Qeynos"), Say("BEGIN PATH"), Loc(kA), Loc(kB)})}},
       {{"Qeynos.txt", CrLf({kOldLabel, kPathAB})}, {"CARTRIXQ.TMP", CrLf({kPathAB})}},
       {{"Qeynos.txt", CrLf({kOldLabel}) + "\x1A"}}},
      {"ExistingLongZoneFileInOtherCaseAppendedTo",
       {{CrLf({Enter("Forest Ruins 4"), Say("BEGIN PATH"), Loc(kA), Loc(kB)})}},
       {{"forest ruins 4.txt", CrLf({kOldLabel, kPathAB})}, {"CARTRIXQ.TMP", CrLf({kPathAB})}},
       {{"forest ruins 4.txt", CrLf({kOldLabel})}}},
      // A zone file whose last line has no line end, as an editor may save
      // it: the append ends that line first.
      {"AppendEndsAnUnendedLineOfAShortZoneFile",
       {{CrLf({Enter("Qeynos"), Say("BEGIN PATH"), Loc(kA), Loc(kB)})}},
       {{"Qeynos.txt", CrLf({kOldLabel, kPathAB})}, {"CARTRIXQ.TMP", CrLf({kPathAB})}},
       {{"Qeynos.txt", kOldLabel}}},
      {"AppendEndsAnUnendedLineOfALongZoneFile",
       {{CrLf({Enter("Forest Ruins 4"), Say("BEGIN PATH"), Loc(kA), Loc(kB)})}},
       {{"Forest Ruins 4.txt", CrLf({kOldLabel, kPathAB})}, {"CARTRIXQ.TMP", CrLf({kPathAB})}},
       {{"Forest Ruins 4.txt", kOldLabel}}},
      {"AppendEndsAnUnendedLineBeforeAnEndOfFileMark",
       {{CrLf({Enter("Qeynos"), Say("BEGIN PATH"), Loc(kA), Loc(kB)})}},
       {{"Qeynos.txt", CrLf({kOldLabel, kPathAB})}, {"CARTRIXQ.TMP", CrLf({kPathAB})}},
       {{"Qeynos.txt", kOldLabel + "\x1A"}}},
      {"AppendOfNothingLeavesAnUnendedLineAlone",
       {{CrLf({Noise(), Enter("Qeynos"), Noise()})}},
       {{"Qeynos.txt", kOldLabel}, {"CARTRIXQ.TMP", ""}},
       {{"Qeynos.txt", kOldLabel}}},
      {"SecondRunAfterAnUnendedLineGluesNothing",
       {{CrLf({Enter("Qeynos"), Say("BEGIN PATH"), Loc(kA), Loc(kB)})},
        {CrLf({Enter("Qeynos"), Say("BEGIN OUTLINE"), Loc(kB), Loc(kC)})}},
       {{"Qeynos.txt", CrLf({kOldLabel, kPathAB, kOutlineBC})},
        {"CARTRIXQ.TMP", CrLf({kOutlineBC})}},
       {{"Qeynos.txt", kOldLabel}}},
      // On a file system that tells letter case apart, the zone file of the
      // zone's own spelling is the one appended to; the others stay as they
      // were.
      {"ZoneFileOfTheExactCaseAmongOthersAppendedTo",
       {{CrLf({Enter("Qeynos"), Say("BEGIN PATH"), Loc(kA), Loc(kB)})}},
       {{"QEYNOS.TXT", CrLf({kOldLabel, kPathAB})},
        {"Qeynos.txt", CrLf({"other"})},
        {"qeynos.txt", CrLf({"another"})},
        {"CARTRIXQ.TMP", CrLf({kPathAB})}},
       {{"QEYNOS.TXT", CrLf({kOldLabel})},
        {"Qeynos.txt", CrLf({"other"})},
        {"qeynos.txt", CrLf({"another"})}}},
      {"LongZoneFileOfTheExactCaseAmongOthersAppendedTo",
       {{CrLf({Enter("Forest Ruins 4"), Say("BEGIN PATH"), Loc(kA), Loc(kB), Enter("Qeynos"),
               Say("BEGIN OUTLINE"), Loc(kB), Loc(kC), Enter("Forest Ruins 4"), Say("BEGIN PATH"),
               Loc(kA), Loc(kB)})}},
       {{"Forest Ruins 4.txt", CrLf({kOldLabel, kPathAB, kPathAB})},
        {"FOREST RUINS 4.TXT", CrLf({"other"})},
        {"forest ruins 4.txt", CrLf({"another"})},
        {"QEYNOS.TXT", CrLf({kOutlineBC})},
        {"CARTRIXQ.TMP", CrLf({kPathAB})}},
       {{"Forest Ruins 4.txt", CrLf({kOldLabel})},
        {"FOREST RUINS 4.TXT", CrLf({"other"})},
        {"forest ruins 4.txt", CrLf({"another"})}}},
      // None in the zone's upper-case spelling: the first in byte order.
      {"ZoneFileFirstInByteOrderAmongOtherCasesAppendedTo",
       {{CrLf({Enter("Qeynos"), Say("BEGIN PATH"), Loc(kA), Loc(kB)})}},
       {{"QeYnos.txt", CrLf({kOldLabel, kPathAB})},
        {"Qeynos.txt", CrLf({"other"})},
        {"qeynos.txt", CrLf({"another"})},
        {"CARTRIXQ.TMP", CrLf({kPathAB})}},
       {{"QeYnos.txt", CrLf({kOldLabel})},
        {"Qeynos.txt", CrLf({"other"})},
        {"qeynos.txt", CrLf({"another"})}}},
      {"LastZoneNamedLikeTheLogAppendsToTheClosedLog",
       {{CrLf({Enter("eq2log_Bob"), Say("BEGIN PATH"), Loc(kA), Loc(kB)})}},
       {{std::string(kLog),
         CrLf({Enter("eq2log_Bob"), Say("BEGIN PATH"), Loc(kA), Loc(kB), kPathAB})},
        {"CARTRIXQ.TMP", CrLf({kPathAB})}}},
  };
}

// A log that files one zone and then commits the zone named like itself.
std::string AliasLog() {
  return CrLf({Enter("Forest Ruins 3"), Say("BEGIN PATH"), Loc(kA), Loc(kB),
               Enter("Forest Ruins 4"), Say("BEGIN OUTLINE"), Loc(kB), Loc(kC), Enter("Qeynos"),
               Say("BEGIN PATH"), Loc(kA), Loc(kB)});
}

std::vector<GoldenCase> RefusalCases() {
  return {
      {"RenameRefusedForOverlongNameEndsRun",
       {{CrLf({Enter(OverlongZone()), Say("BEGIN PATH"), Loc(kA), Loc(kB), Enter("Qeynos"),
               Say("BEGIN PATH"), Loc(kB), Loc(kC)}),
         kRenameRefused, 1}},
       {{"CARTRIXQ.TMP", CrLf({kPathAB})}}},
      {"RenameRefusedInReadOnlyFolder",
       {{CrLf({Enter("Forest Ruins 4"), Say("BEGIN PATH"), Loc(kA), Loc(kB)}), kRenameRefused, 1}},
       {{"CARTRIXQ.TMP", CrLf({kPathAB})}},
       {{"CARTRIXQ.TMP", ""}},
       true},
      {"FolderInTheWayOfLongZoneFile",
       {{CrLf({Enter("Forest Ruins 4"), Say("BEGIN PATH"), Loc(kA), Loc(kB)}),
         Report("Path/File access error"), 75}},
       {{"Forest Ruins 4.txt/", ""}, {"CARTRIXQ.TMP", CrLf({kPathAB})}},
       {{"Forest Ruins 4.txt/", ""}}},
      // The log reached through its alias FOREST~1.TXT; a zone file made in
      // the run that sorts before it must not take that alias, or the zone's
      // records would be appended to the log being read.
      {"AliasOfTheOpenLogHoldsWhenAFileSortingFirstIsMade",
       {{.log = "",
         .out = Report("File already open"),
         .status = 55,
         .args = {"Forest Ruins 4.txt"},
         .writeLog = false}},
       {{"Forest Ruins 4.txt", AliasLog()},
        {"Forest Ruins 3.txt", CrLf({kPathAB})},
        {"CARTRIXQ.TMP", CrLf({kOutlineBC})}},
       {{"Forest Ruins 4.txt", AliasLog()}}},
      {"ZoneNamedLikeTheOpenLogFailsAtItsCommit",
       {{CrLf({Enter("eq2log_Bob"), Say("BEGIN PATH"), Loc(kA), Loc(kB), Enter("Qeynos")}),
         Report("File already open"), 55}},
       {{"CARTRIXQ.TMP", CrLf({kPathAB})}}},
  };
}

// Each failure case draws one segment, A to B in the path colour, before its
// fault: the staging file keeps it, and no zone file receives it.
GoldenCase FailureCase(std::string name, std::string log, std::string text, int number) {
  return {std::move(name),
          {{std::move(log), Report(text), number}},
          {{"CARTRIXQ.TMP", CrLf({kPathAB})}}};
}

// --- Growing logs --------------------------------------------------------------

// A run of --new on the log as given.
CaseRun New(std::string log, std::string out = "", int status = 0) {
  return {.log = std::move(log), .out = std::move(out), .status = status,
          .args = {"--new", std::string(kLog)}};
}

const std::string kShorter =
    "ERROR! The log is shorter than when it was filed last; nothing was filed.\r\n";
const std::string kChanged =
    "ERROR! The log has changed since it was filed last; nothing was filed.\r\n";

// Noise lines enough to fill more than the 4 KiB that find a log's entry.
std::string LongHead() {
  std::string head;
  for (int i = 0; i < 80; ++i) head += Noise() + "\r\n";
  return head;
}

std::vector<GoldenCase> GrowingLogCases() {
  const std::string full = PathAB();
  const std::string zones = CrLf({Say("BEGIN PATH"), Loc(kA), Loc(kB), Enter("Qeynos"),
                                  Say("BEGIN OUTLINE"), Loc(kB), Loc(kC)});
  const std::string afterZone = CrLf({Say("BEGIN PATH"), Loc(kA), Loc(kB), Enter("Qeynos")});
  const std::string labelled = CrLf({Say("BEGIN PATH"), Loc(kA), Say("PLACE Gate"), Loc(kB)});
  const std::string labelledMore = labelled + CrLf({Say("PLACE Camp"), Loc(kC)});
  const std::string gate = "P  1,  3,  2, 128, 127, 129, 1, Gate";
  const std::string camp = "P  4,  6,  5, 128, 127, 129, 1, Camp";
  const std::string other = CrLf({Chat(), Say("BEGIN OUTLINE"), Loc(kB), Loc(kC)});
  const std::string longLog = LongHead() + full;
  std::string changed = longLog;
  changed[changed.size() - 300] = 'X';  // inside the 4 KiB before the resume point
  const std::string afterCommitThenOverflow =
      full +
      CrLf({LogLinePrefix() + "You have entered Qeynos ] Your location is 1E4000, 2.00, 3.00."});
  const std::string refused =
      CrLf({Say("BEGIN PATH"), Loc(kA), Loc(kB), Enter("A+B"), Say("BEGIN PATH"), Loc(kA),
            Loc(kB), Enter("Qeynos")});
  return {
      // Inside the last location line, the drawing's one segment is not
      // there yet; it is filed by the run after the log grew.
      {"DrawingCutInsideALine",
       {New(full.substr(0, full.size() - 20)), New(full)},
       {{"UNKNOWN0.TXT", CrLf({kPathAB})},
        {"CARTRIXQ.TMP", CrLf({kPathAB})},
        {"CARTRIX.DAT", kAnyBytes}}},
      // A CR whose LF has not come yet does not end the line.
      {"CutBetweenCrAndLf",
       {New(full.substr(0, full.size() - 1)), New(full)},
       {{"UNKNOWN0.TXT", CrLf({kPathAB})},
        {"CARTRIXQ.TMP", CrLf({kPathAB})},
        {"CARTRIX.DAT", kAnyBytes}}},
      {"CutRightAfterAZoneLine",
       {New(afterZone), New(zones)},
       {{"UNKNOWN0.TXT", CrLf({kPathAB})},
        {"QEYNOS.TXT", CrLf({kOutlineBC})},
        {"CARTRIXQ.TMP", CrLf({kOutlineBC})},
        {"CARTRIX.DAT", kAnyBytes}}},
      {"LabelAndSegmentOnBothSidesOfACut",
       {New(labelled), New(labelledMore)},
       {{"UNKNOWN0.TXT", CrLf({gate, kPathAB, camp, kPathBC})},
        {"CARTRIXQ.TMP", CrLf({camp, kPathBC})},
        {"CARTRIX.DAT", kAnyBytes}}},
      // Another log in the same folder is new: filed from its start.
      {"ANewLogIsFiledFromItsStart",
       {New(full), New(other)},
       {{"UNKNOWN0.TXT", CrLf({kPathAB, kOutlineBC})},
        {"CARTRIXQ.TMP", CrLf({kOutlineBC})},
        {"CARTRIX.DAT", kAnyBytes}}},
      // Both need a log longer than its head of 4 KiB: a shorter one that
      // changed is another log.
      {"ALogCutShorterIsNotFiled",
       {New(longLog + CrLf({Loc(kC)})), New(longLog, kShorter, 1)},
       {{"UNKNOWN0.TXT", CrLf({kPathAB, kPathBC})},
        {"CARTRIXQ.TMP", CrLf({kPathAB, kPathBC})},
        {"CARTRIX.DAT", kAnyBytes}}},
      {"AChangedLogIsNotFiled",
       {New(longLog), New(changed + CrLf({Loc(kC)}), kChanged, 1)},
       {{"UNKNOWN0.TXT", CrLf({kPathAB})},
        {"CARTRIXQ.TMP", CrLf({kPathAB})},
        {"CARTRIX.DAT", kAnyBytes}}},
      // The unended last line waits; the lines before it make no record, so
      // no zone file is made, not even an empty one.
      {"AnUnendedLastLineWaits",
       {New(full.substr(0, full.size() - 2))},
       {{"CARTRIXQ.TMP", ""}, {"CARTRIX.DAT", kAnyBytes}}},
      {"NewTwiceOnAnUnchangedLog",
       {New(full), New(full)},
       {{"UNKNOWN0.TXT", CrLf({kPathAB})},
        {"CARTRIXQ.TMP", CrLf({kPathAB})},
        {"CARTRIX.DAT", kAnyBytes}}},
      // A zone line commits, then a later handler of the same line fails:
      // the next run goes on in that line, after its zone handler, and fails
      // the same way without filing anything more.
      {"AFailureAfterACommitInTheSameLineFailsAgain",
       {New(afterCommitThenOverflow, Report("Overflow"), 6),
        New(afterCommitThenOverflow, Report("Overflow"), 6)},
       {{"UNKNOWN0.TXT", CrLf({kPathAB})}, {"CARTRIXQ.TMP", ""}, {"CARTRIX.DAT", kAnyBytes}}},
      {"AResumeFileOfAnotherKindIsLeftAlone",
       {New(full, "ERROR! CARTRIX.DAT is not a resume file that this version can read.\r\n", 1)},
       {{"CARTRIX.DAT", "my notes\r\n"}},
       {{"CARTRIX.DAT", "my notes\r\n"}}},
      // A log without a whole line gets no entry and makes no file.
      {"AnEmptyLogChangesNothing", {New("")}, {}},
      // The commit of a zone whose name is refused fails every time, and
      // files nothing more.
      {"ARefusedZoneNameFailsTheSameWayAgain",
       {New(refused, Report("Bad file name"), 64), New(refused, Report("Bad file name"), 64)},
       {{"UNKNOWN0.TXT", CrLf({kPathAB})},
        {"CARTRIXQ.TMP", CrLf({kPathAB})},
        {"CARTRIX.DAT", kAnyBytes}}},
  };
}

std::vector<GoldenCase> FailureCases() {
  const std::string drawn = PathAB();
  const std::string after = CrLf({Loc(kC), Enter("Qeynos"), Say("BEGIN PATH"), Loc(kA), Loc(kB)});
  return {
      FailureCase("LocationWithoutSeparators",
                  drawn + CrLf({LogLinePrefix() + "Your location is 12.34 56.78 90.12"}) + after,
                  "Illegal function call", 5),
      FailureCase("LocationWithoutClosingPeriod",
                  drawn + CrLf({LogLinePrefix() + "Your location is 1.00, 2.00, 3.00"}) + after,
                  "Illegal function call", 5),
      FailureCase("LocationSeparatorRightAfterMarker",
                  drawn + CrLf({LogLinePrefix() + "Your location is , 1.00, 2.00.  "}) + after,
                  "Illegal function call", 5),
      FailureCase("LocationNumberTooLarge", drawn + CrLf({Loc("1E4000, 2.00, 3.00")}) + after,
                  "Overflow", 6),
      FailureCase("BeginWithNothingAfterIt",
                  drawn + CrLf({LogLinePrefix() + "You say, \"BEGIN "}) + after,
                  "Illegal function call", 5),
      FailureCase("ClassicBeginWithNothingAfterIt",
                  drawn + CrLf({LogLinePrefix() + "You say,\"BEGIN "}) + after,
                  "Illegal function call", 5),
      FailureCase("ColourOptionAtLineEnd",
                  drawn + CrLf({LogLinePrefix() + "You say, \"BEGIN PATH COLOR "}) + after,
                  "Illegal function call", 5),
      FailureCase("PlaceWithNothingAfterItWhileDrawing",
                  drawn + CrLf({LogLinePrefix() + "You say, \"PLACE "}) + after,
                  "Illegal function call", 5),
      FailureCase("ZoneLineEndingAfterMarker",
                  drawn + CrLf({LogLinePrefix() + "You have entered "}) + after,
                  "Illegal function call", 5),
      FailureCase("ColourNumberTooLarge", drawn + CrLf({Say("BEGIN OUTLINE COLOR 1E10")}) + after,
                  "Overflow", 6),
      FailureCase("ColourNumberWithBadTypeSuffix",
                  drawn + CrLf({Say("BEGIN OUTLINE COLOR 1.5%")}) + after, "Type mismatch", 13),
      FailureCase("EmptyZoneNameAtCommit", CrLf({Enter("")}) + drawn, "Bad file name", 64),
      FailureCase("ZoneWithSlashAtCommit", CrLf({Enter("../x")}) + drawn, "Bad file name", 64),
      FailureCase("LongZoneWithSlashAtCommit", CrLf({Enter("Forest/Ruins 4")}) + drawn,
                  "Bad file name", 64),
      FailureCase("LongZoneWithBackslashAtZoneChange",
                  CrLf({Enter("..\\Forest Ruins")}) + drawn +
                      CrLf({Enter("Qeynos"), Say("BEGIN PATH"), Loc(kA), Loc(kB)}),
                  "Bad file name", 64),
      FailureCase("DeviceZoneAtZoneChange",
                  CrLf({Enter("nul")}) + drawn +
                      CrLf({Enter("Qeynos"), Say("BEGIN PATH"), Loc(kA), Loc(kB)}),
                  "Bad file name", 64),
      FailureCase("ZoneWithTwoDots", CrLf({Enter("St. Ann")}) + drawn, "Bad file name", 64),
      FailureCase("ZoneWithPlus", CrLf({Enter("A+B")}) + drawn, "Bad file name", 64),
  };
}

// Zone names refused at their commit, whatever their length: blanks only,
// another drive, a device of Windows, control bytes, nothing left of a long
// name once its trailing periods and blanks go.
std::vector<GoldenCase> RefusedZoneCases() {
  const std::pair<std::string_view, std::string> zones[] = {
      {"ZoneOfBlanksOnly", "   "},
      {"DriveQualifiedZone", "D:Keep"},
      {"LongDriveQualifiedZone", "c:Forest Ruins 4"},
      {"DeviceZone", "con"},
      {"DeviceZoneBeforePeriod", "Aux.Keep"},
      {"LongDeviceZone", "COM1.Harbor Lights"},
      {"DeviceZoneWithBlanksBeforePeriod", "LPT9  .Quay"},
      {"ZoneWithTab", "Q\tHall"},
      {"LongZoneWithEscape", "Hall \x1B[31mRed"},
      {"LongZoneWithBell", "Forest Ruins \a"},
      {"ZoneWithDelete", "Del\x7F"},
      {"LongZoneOfPeriods", " ... ... ... "},
  };
  std::vector<GoldenCase> cases;
  for (const auto& [name, zone] : zones) {
    cases.push_back(
        FailureCase(std::string(name), CrLf({Enter(zone)}) + PathAB(), "Bad file name", 64));
  }
  return cases;
}

std::vector<GoldenCase> CommandLineCases() {
  const CaseRun noLog = {.log = "", .writeLog = false};
  auto with = [&](std::vector<std::string> args, std::string out, int status) {
    CaseRun run = noLog;
    run.args = std::move(args);
    run.out = std::move(out);
    run.status = status;
    return std::vector<CaseRun>{run};
  };
  return {
      {"UsageWithoutArguments", with({}, kUsage, 0), {}},
      {"UsageForQuestionMark", with({"/?"}, kUsage, 0), {}},
      {"UsageForBlanksOnly", with({"   "}, kUsage, 0), {}},
      {"HelpShowsTheUsageAndTheOptions", with({"--help"}, kUsage + kOptions + kHelpStatusLine, 0),
       {}},
      // An option without a log name is a run without one.
      {"NewWithoutALogShowsTheUsage", with({"--new"}, kUsage, 0), {}},
      {"NewWithBlanksOnlyShowsTheUsage", with({"--new", "  "}, kUsage, 0), {}},
      {"FollowWithoutALogShowsTheUsage", with({"--follow"}, kUsage, 0), {}},
      {"NewInOtherCaseIsALogName", with({"--NEW", "x"}, Report("File not found"), 53), {}},
      {"NewJoinedToTheNameIsALogName", with({"--newx"}, Report("File not found"), 53), {}},
      {"NewOfAMissingLog", with({"--new", "nolog.txt"}, Report("File not found"), 53), {}},
      {"VersionLine", with({"--version"}, "cartrix " CARTRIX_VERSION "\r\n", 0), {}},
      // Only the two words exactly as typed and alone; anything else names a
      // log.
      {"HelpInOtherCaseIsALogName", with({"--HELP"}, Report("File not found"), 53), {}},
      {"VersionInOtherCaseIsALogName", with({"--Version"}, Report("File not found"), 53), {}},
      {"HelpWithMoreIsALogName", with({"--help", "x"}, Report("File not found"), 53), {}},
      {"VersionWithMoreIsALogName",
       with({"--version", "--help"}, Report("File not found"), 53),
       {}},
      {"ShortHelpIsALogName", with({"-h"}, Report("File not found"), 53), {}},
      {"MissingLog", with({"nolog.txt"}, Report("File not found"), 53), {}},
      {"MissingLongNamedLogCannotBeShaped",
       with({"eq2log_Nobody.txt"}, Report("Bad file name"), 64),
       {}},
      // No drive Q: on either host (C: is the only drive on POSIX).
      {"LogOnAMissingDrive", with({"Q:\\LOG.TXT"}, Report("Path not found"), 76), {}},
      {"RelativeLogOnAMissingDrive", with({"Q:LOG.TXT"}, Report("Device unavailable"), 68), {}},
      // A name with blanks given as one argument, as a shell or Windows hands
      // it over with its quotes removed; two arguments are joined by a blank.
      {"LogNameWithBlanksInOneArgument",
       with({"Bob's log.txt"}, "", 0),
       {{"Bob's log.txt", PathAB()},
        {"UNKNOWN0.TXT", CrLf({kPathAB})},
        {"CARTRIXQ.TMP", CrLf({kPathAB})}},
       {{"Bob's log.txt", PathAB()}}},
      {"LogNameWithBlanksInTwoArguments",
       with({"Bob's", "log.txt"}, "", 0),
       {{"Bob's log.txt", PathAB()},
        {"UNKNOWN0.TXT", CrLf({kPathAB})},
        {"CARTRIXQ.TMP", CrLf({kPathAB})}},
       {{"Bob's log.txt", PathAB()}}},
  };
}

// A line with a NUL inside the location marker and another inside a number.
std::string LocWithNuls() {
  std::string line = LogLinePrefix() + "Your loc";
  line += '\0';
  line += "ation is 4.0";
  line += '\0';
  line += "0, 5.00, 6.00.  Your orientation is 87.10, your pitch is 0.00, and your roll is 0.00";
  return line;
}

std::vector<GoldenCase> LineRuleCases() {
  return {
      {"LineFeedAloneDoesNotEndLine",
       {{Say("BEGIN PATH") + "\r\n" + Loc(kA) + "\n" + Loc(kB) + "\r\n" + Loc(kC) + "\r\n"}},
       {{"UNKNOWN0.TXT", CrLf({"L  1,  3,  2, -5,  7,  0,  240,  160,  0"})},
        {"CARTRIXQ.TMP", CrLf({"L  1,  3,  2, -5,  7,  0,  240,  160,  0"})}}},
      {"LoneCarriageReturnEndsLine",
       {{Say("BEGIN PATH") + "\r" + Loc(kA) + "\r" + Loc(kB) + "\r" + Loc(kC)}},
       {{"UNKNOWN0.TXT", CrLf({kPathAB, kPathBC})}, {"CARTRIXQ.TMP", CrLf({kPathAB, kPathBC})}}},
      {"NulBytesAreDropped",
       {{CrLf({Say("BEGIN PATH"), Loc(kA), LocWithNuls()})}},
       {{"UNKNOWN0.TXT", CrLf({kPathAB})}, {"CARTRIXQ.TMP", CrLf({kPathAB})}}},
      {"EndOfFileMarkEndsInput",
       {{PathAB() + "\x1A" + CrLf({Loc(kC), Enter("Qeynos")})}},
       {{"UNKNOWN0.TXT", CrLf({kPathAB})}, {"CARTRIXQ.TMP", CrLf({kPathAB})}}},
  };
}

// The bundled sample log: its zone files and staging file are kept under
// tests/fixtures/sample, so the example the README shows is checked here.
TEST(SampleLogTest, GivesTheKeptZoneFiles) {
  const fs::path source = fs::path(CARTRIX_SOURCE_DIR);
  const std::string log = ReadBytes(source / "examples" / "sample-eq2log.txt");
  Entries expected = ListEntries(source / "tests" / "fixtures" / "sample");
  ASSERT_FALSE(expected.empty());
  expected["sample-eq2log.txt"] = log;

  ScratchFolder scratch;
  WriteBytes(scratch.run() / "sample-eq2log.txt", log);
  const RunResult result = RunCartrix(scratch.run(), {"sample-eq2log.txt"});
  ASSERT_TRUE(result.exited) << DescribeEnd(result) << "\nstderr: " << result.err;
  EXPECT_EQ(result.exitStatus, 0);
  ExpectNoMismatch("standard output", DescribeMismatch("", MaskAddresses(result.out)));
  ExpectNoMismatch("standard error", DescribeMismatch("", result.err));
  ExpectNoMismatch("files after the run", CompareEntries(expected, ListEntries(scratch.run())));
}

INSTANTIATE_TEST_SUITE_P(Drawing, GoldenTest, testing::ValuesIn(DrawingCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Zones, GoldenTest, testing::ValuesIn(ZoneCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(PortableNames, GoldenTest, testing::ValuesIn(PortableNameCases()),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Append, GoldenTest, testing::ValuesIn(AppendCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Refusals, GoldenTest, testing::ValuesIn(RefusalCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Failures, GoldenTest, testing::ValuesIn(FailureCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(GrowingLogs, GoldenTest, testing::ValuesIn(GrowingLogCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(RefusedZones, GoldenTest, testing::ValuesIn(RefusedZoneCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(CommandLine, GoldenTest, testing::ValuesIn(CommandLineCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(LineRules, GoldenTest, testing::ValuesIn(LineRuleCases()), CaseName);

}  // namespace
}  // namespace cartrix::tests
