// The oracle over made-up run outcomes: each broken promise is named, and a
// sound run passes.
#include "whole_run_oracle.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace cartrix::fuzz {
namespace {

// Feeds CheckWholeRun hand-built outcomes, so neither the tool nor a real folder is needed.
// SoundFolder gives the baseline entries, and the tests use them as they are or replace or add
// single ones. A sound case wants an empty report, a broken one only the right start, since the
// offending bytes may follow. kLog serves both as the expected log and as the folder's entry, so
// the log check fails only where a case replaces that entry.
constexpr std::string_view kLog = "You have entered Qeynos.\r\n";
constexpr std::string_view kRecord = "L  1,  3,  2, -4,  6,  5,  240,  160,  0\r\n";
constexpr std::string_view kPlace = "P  1,  3,  2, 128, 127, 129, 1, a\r\n";

// A sound run's folder: the log beside RUN, zone files and the staging file.
tests::Entries SoundFolder() {
  // The oracle looks for the key "RUN/" with its slash, and without it every report would say that
  // the maps folder is gone. The staging file is empty, so a sound run also shows that no bytes
  // count as whole records.
  return {{std::string(kLogName), std::string(kLog)},
          {"RUN/", ""},
          {"RUN/QEYNOS.TXT", std::string(kRecord) + std::string(kPlace)},
          {"RUN/CARTRIXQ.TMP", ""}};
}

TEST(WholeRunOracleTest, PassesASoundRun) {
  EXPECT_EQ(CheckWholeRun({}, kLog, {0, "", SoundFolder()}), "");
  const std::string report =
      "\r\nOverflow in line No line number in module CARTRIX  at address 1A2B:0042\r\n";
  // A failing status alone breaks no promise: status 6 passes because the output is the report
  // that belongs to it.
  EXPECT_EQ(CheckWholeRun({}, kLog, {6, report, SoundFolder()}), "");
}

TEST(WholeRunOracleTest, NamesEachBrokenPromise) {
  struct Case {
    const char* what;
    int status;
    std::string out;
    std::map<std::string, std::string> changed;  // entries of the sound folder replaced
    std::string expected;                        // the start of the report
  };
  // Each case breaks one promise only, so the problem it names is also the first in the report and
  // a comparison of the start is enough.
  const Case cases[] = {
      {"output after a normal end", 0, "x", {}, "exit status 0: a normal end printed"},
      {"failure without its report", 6, "", {}, "exit status 6: not the report of failure 6"},
      {"a torn zone record",
       0,
       "",
       {{"RUN/QEYNOS.TXT", "L  1,  3,  2, -4"}},
       "\"QEYNOS.TXT\": not whole records"},
      {"two records glued",
       0,
       "",
       {{"RUN/CARTRIXQ.TMP", "L  1,  3L  1,  3,  2\r\n"}},
       "\"CARTRIXQ.TMP\": not whole records"},
      {"a file beside the folder",
       0,
       "",
       {{"QEYNOS.TXT", std::string(kRecord)}},
       "written beside the maps folder: QEYNOS.TXT"},
      {"the log changed",
       0,
       "",
       {{std::string(kLogName), std::string(kRecord)}},
       "the log was changed"},
      {"a folder made", 0, "", {{"RUN/x/", ""}}, "a folder was made: x/"},
  };
  for (const Case& c : cases) {
    tests::Entries folder = SoundFolder();
    // Assignment by key replaces an entry the sound folder has, such as RUN/QEYNOS.TXT, and adds
    // one it lacks, such as RUN/x/.
    for (const auto& [name, bytes] : c.changed) folder[name] = bytes;
    const std::string report = CheckWholeRun({}, kLog, {c.status, c.out, folder});
    EXPECT_TRUE(report.starts_with(c.expected)) << c.what << ": " << report;
  }
}

TEST(WholeRunOracleTest, ASeededFileKeepsItsBytesAndGrowsByWholeLines) {
  struct Case {
    std::string seed;
    std::string now;
    std::string expected;  // empty for sound, else the start of the report
  };
  const std::string record(kRecord);
  // The seed "OLD" is no record itself, so the passing cases show that only added bytes must be
  // records. "OLD\r" does not end in LF, so a record right after it counts as glued.
  const Case cases[] = {
      {"", "", ""},
      {"OLD\r\n", "OLD\r\n", ""},
      {"OLD\r\n", "OLD\r\n" + record, ""},
      {"OLD\n", "OLD\n" + record, ""},
      {"OLD", "OLD\r\n" + record, ""},
      {"OLD", "OLD", ""},
      {"OLD", "OLD" + record, "\"Qeynos.txt\": a record was glued onto its unended last line"},
      {"OLD\r", "OLD\r" + record, "\"Qeynos.txt\": a record was glued"},
      {"OLD\r\n", "OLD\r\nL  1,  3", "\"Qeynos.txt\": what was added is not whole records"},
      {"OLD\r\n", "OLX\r\n" + record, "\"Qeynos.txt\": its earlier bytes were changed"},
      {"OLD\r\n", "", "\"Qeynos.txt\": its earlier bytes were changed"},
  };
  for (const Case& c : cases) {
    tests::Entries folder = SoundFolder();
    // This key differs in case from RUN/QEYNOS.TXT, so the folder then holds both files, and only
    // this one is compared with a seed.
    folder["RUN/Qeynos.txt"] = c.now;
    const std::string report = CheckWholeRun({{"Qeynos.txt", c.seed}}, kLog, {0, "", folder});
    if (c.expected.empty()) {
      EXPECT_EQ(report, "") << tests::Visible(c.seed) << " -> " << tests::Visible(c.now);
    } else {
      EXPECT_TRUE(report.starts_with(c.expected)) << tests::Visible(c.now) << ": " << report;
    }
  }
  // The untouched folder still holds RUN/QEYNOS.TXT, which must not stand in for the seeded
  // Qeynos.txt.
  tests::Entries folder = SoundFolder();
  EXPECT_TRUE(CheckWholeRun({{"Qeynos.txt", "OLD"}}, kLog, {0, "", folder})
                  .starts_with("a seeded file went missing: Qeynos.txt"));
}

}  // namespace
}  // namespace cartrix::fuzz
