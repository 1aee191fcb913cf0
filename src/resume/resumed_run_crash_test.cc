// Runs of --new that stop at any host call, as a kill would, and the runs
// after them: whatever call a run stops at, the runs that follow leave the
// same zone files as one plain run over the final log. Also a disk that fills
// during a commit, and a refused zone name, on the fake host.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "driver/run_driver.h"
#include "host/testing/fake_platform.h"
#include "host/testing/log_line.h"

namespace cartrix::resume {
namespace {

using host::FakePlatform;
using host::testing::LogLine;

std::string Say(std::string_view text) { return LogLine("You say, \"" + std::string(text) + "\""); }
std::string Loc(std::string_view numbers) {
  return LogLine("Your location is " + std::string(numbers) + ".  Your orientation is 1.00");
}
std::string Enter(std::string_view zone) {
  return LogLine("You have entered " + std::string(zone) + ".");
}

// A log that grows three times: a drawing in the first zone, a zone with a
// long name (made by renaming the staging file; the fake host gives no alias
// to append to it later), labels alone in a zone left without segments (they
// belong to the next zone committed), and a drawing cut by the growth.
const std::vector<std::string> kGrowths = {
    Say("BEGIN PATH") + Loc("1.00, 2.00, 3.00") + Loc("4.00, 5.00, 6.00") + Say("PLACE Camp"),
    Enter("Forest Ruins 4") + Say("BEGIN OUTLINE") + Loc("7.00, 8.00, 9.00") +
        Loc("1.00, 8.00, 9.00") + Enter("Qeynos") + Say("BEGIN PATH") + Say("PLACE Gate"),
    Enter("Antonica") + Say("BEGIN PATH COLOR 1 2 3") + Loc("2.00, 2.00, 2.00") +
        Loc("3.00, 3.00, 3.00") + Enter("Qeynos") + Loc("5.00, 5.00, 5.00"),
};

constexpr const char* kLog = "C:\\WORK\\LOG.TXT";

// The non-empty zone files of the fake's folder.
std::map<std::string, std::string> ZoneFiles(const FakePlatform& fake) {
  std::map<std::string, std::string> files;
  for (const std::string& name : fake.FileNames()) {
    if (name == kLog || name.ends_with("\\CARTRIXQ.TMP") || name.ends_with("\\CARTRIX.DAT") ||
        name.ends_with("\\CARTRIXR.TMP")) {
      continue;
    }
    if (!fake.Contents(name).empty()) files[name] = fake.Contents(name);
  }
  return files;
}

int RunTool(FakePlatform& fake, std::string_view tail) {
  fake.commandTail = std::string(tail);
  return driver::RunCartrix(fake);
}

std::string LogUpTo(std::size_t growths) {
  std::string log;
  for (std::size_t i = 0; i < growths; ++i) log += kGrowths[i];
  return log;
}

std::map<std::string, std::string> PlainResult() {
  FakePlatform fake;
  fake.shortPathsOfFiles = true;
  fake.SetFile(kLog, LogUpTo(kGrowths.size()));
  EXPECT_EQ(RunTool(fake, "LOG.TXT"), 0);
  return ZoneFiles(fake);
}

// Runs --new after each growth; the first crash comes after `crashAt` host
// calls of the whole sequence (never when negative), the one of the run
// after it after `againAt` calls of that run (none when that run makes fewer
// calls). A run that crashed is run again.
struct Sequence {
  long calls = 0;           // the host calls the sequence made
  bool stoppedAgain = false;  // the run after the first crash crashed too
};
Sequence RunGrowths(FakePlatform& fake, long crashAt, long againAt = -1) {
  Sequence sequence;
  int crashes = 0;
  if (crashAt >= 0) fake.CrashAfter(crashAt);
  for (std::size_t g = 1; g <= kGrowths.size(); ++g) {
    fake.SetFile(kLog, LogUpTo(g));
    for (;;) {
      const long before = fake.CallsMade();
      try {
        EXPECT_EQ(RunTool(fake, "--new LOG.TXT"), 0) << "growth " << g << fake.output;
      } catch (const FakePlatform::Crash&) {
        sequence.calls += fake.CallsMade() - before;
        fake.Restart();
        if (++crashes == 1 && againAt >= 0) fake.CrashAfter(fake.CallsMade() + againAt);
        sequence.stoppedAgain = crashes == 2;
        continue;
      }
      sequence.calls += fake.CallsMade() - before;
      if (crashes == 0 && crashAt >= 0) fake.CrashAfter(crashAt - sequence.calls);
      if (crashes > 0) fake.CrashAfter(-1);  // the run after the crash is over
      break;
    }
  }
  return sequence;
}

TEST(ResumedRunCrashTest, AStopAtAnyHostCallChangesNothingInTheEnd) {
  const std::map<std::string, std::string> expected = PlainResult();
  ASSERT_EQ(expected.size(), 4u);
  FakePlatform whole;
  whole.shortPathsOfFiles = true;
  const long calls = RunGrowths(whole, -1).calls;
  EXPECT_EQ(ZoneFiles(whole), expected);
  ASSERT_GT(calls, 50);
  for (long k = 0; k <= calls; ++k) {
    FakePlatform fake;
    fake.shortPathsOfFiles = true;
    RunGrowths(fake, k);
    EXPECT_EQ(ZoneFiles(fake), expected) << "stopped after host call " << k;
  }
}

// The run after a stop stops too, at every one of its calls, for stops
// spread over the whole sequence.
TEST(ResumedRunCrashTest, TheRunAfterAStopMayStopAnywhereToo) {
  const std::map<std::string, std::string> expected = PlainResult();
  FakePlatform whole;
  whole.shortPathsOfFiles = true;
  const long calls = RunGrowths(whole, -1).calls;
  long runs = 0;
  for (long k = 0; k <= calls; k += 5) {
    for (long j = 0;; ++j) {
      FakePlatform fake;
      fake.shortPathsOfFiles = true;
      const Sequence sequence = RunGrowths(fake, k, j);
      ++runs;
      EXPECT_EQ(ZoneFiles(fake), expected) << "stopped after call " << k << ", then after " << j;
      if (!sequence.stoppedAgain) break;
    }
  }
  EXPECT_GT(runs, calls);
}

// A disk that fills up in the middle of a commit: the run fails with 61, the
// records copied go back out at the next run, which files the whole zone
// again once there is room.
TEST(ResumedRunCrashTest, ADiskFullInACommitIsTakenBackAndFiledAgain) {
  const std::map<std::string, std::string> expected = PlainResult();
  FakePlatform fake;
  fake.shortPathsOfFiles = true;
  fake.SetFile(kLog, LogUpTo(2));
  fake.SetFile("C:\\WORK\\UNKNOWN0.TXT", "");  // appended to, not renamed
  // Room for the staging file and the resume file, but not for the commit.
  fake.Refuse(FakePlatform::Call::kWrite, "C:\\WORK\\UNKNOWN0.TXT", host::HostError::kDiskFull);
  EXPECT_EQ(RunTool(fake, "--new LOG.TXT"), 61);
  EXPECT_EQ(fake.Contents("C:\\WORK\\UNKNOWN0.TXT"), "");
  fake.output.clear();
  EXPECT_EQ(RunTool(fake, "--new LOG.TXT"), 0) << fake.output;
  fake.SetFile(kLog, LogUpTo(3));
  EXPECT_EQ(RunTool(fake, "--new LOG.TXT"), 0) << fake.output;
  EXPECT_EQ(ZoneFiles(fake), expected);
}

// A disk that takes part of a commit's records: they are cut back before the
// zone is filed again.
TEST(ResumedRunCrashTest, APartOfTheRecordsWrittenIsCutBack) {
  const std::map<std::string, std::string> expected = PlainResult();
  FakePlatform fake;
  fake.shortPathsOfFiles = true;
  fake.SetFile(kLog, LogUpTo(3));
  fake.SetFile("C:\\WORK\\UNKNOWN0.TXT", "");
  fake.LimitNextWrite("C:\\WORK\\UNKNOWN0.TXT", 30);
  EXPECT_EQ(RunTool(fake, "--new LOG.TXT"), 61);
  EXPECT_EQ(RunTool(fake, "--new LOG.TXT"), 0) << fake.output;
  EXPECT_EQ(ZoneFiles(fake), expected);
}

// A zone name that the commit refuses fails the same way at every run, and
// files nothing more.
TEST(ResumedRunCrashTest, ARefusedZoneNameFailsTheSameWayAgain) {
  FakePlatform fake;
  fake.shortPathsOfFiles = true;
  fake.SetFile(kLog, Say("BEGIN PATH") + Loc("1.00, 2.00, 3.00") + Enter("A+B") + Say("BEGIN PATH") +
                         Loc("4.00, 5.00, 6.00") + Loc("7.00, 5.00, 6.00") + Enter("Qeynos") +
                         Loc("8.00, 5.00, 6.00") + Loc("9.00, 5.00, 6.00"));
  EXPECT_EQ(RunTool(fake, "--new LOG.TXT"), 64);
  const std::map<std::string, std::string> first = ZoneFiles(fake);
  const std::string report = fake.output;
  fake.output.clear();
  EXPECT_EQ(RunTool(fake, "--new LOG.TXT"), 64);
  EXPECT_EQ(fake.output, report);
  EXPECT_EQ(ZoneFiles(fake), first);
}

}  // namespace
}  // namespace cartrix::resume
