// Whole runs on the in-memory host whose disk fills up, or that refuses one
// write: at every point, each file the run leaves holds whole records after
// its old content, and a later run with room again adds whole records after
// them. The log commits to a short and to a long zone file that exist, and
// to a new one, through the staging file.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "driver/run_driver.h"
#include "host/testing/fake_platform.h"
#include "host/testing/log_line.h"

namespace cartrix::driver {
namespace {

using host::FakePlatform;
using host::HostError;
using host::testing::LogLine;

std::string Say(std::string_view text) { return LogLine("You say, \"" + std::string(text) + "\""); }
std::string Loc(std::string_view numbers) {
  return LogLine("Your location is " + std::string(numbers) +
                 ".  Your orientation is 87.10, your pitch is 0.00, and your roll is 0.00");
}
std::string Enter(std::string_view zone) {
  return LogLine("You have entered " + std::string(zone) + ".");
}

constexpr const char* kLog = "C:\\WORK\\LOG.TXT";
constexpr const char* kShortZone = "C:\\WORK\\QEYNOS.TXT";
constexpr const char* kLongZone = "C:\\WORK\\FOREST~1.TXT";
const std::string kOldShort = "P  9,  9,  9, 128, 127, 129, 1, Old\r\n";
const std::string kOldLong = "L  9,  9,  9,  8,  8,  8,  0,  0,  0\r\n";

std::string TheLog() {
  std::string log = Enter("Qeynos") + Say("BEGIN PATH");
  for (int i = 0; i < 12; ++i) log += Loc(std::to_string(i) + ".00, 2.00, 3.00");
  log += Say("PLACE A gate with a long name for the map") + Enter("Forest Ruins 4") +
         Say("BEGIN OUTLINE");
  for (int i = 0; i < 9; ++i) {
    std::string first(1, '-');
    first += std::to_string(i * 111);
    log += Loc(first + ".00, 5.00, 6.00");
  }
  log += Enter("Antonica") + Say("BEGIN PATH") + Loc("1.00, 1.00, 1.00") + Loc("7.00, 7.00, 7.00");
  return log;
}

// The host before the first run.
void SetUpHost(FakePlatform& fake) {
  fake.environment = {"OS=Windows_NT"};
  fake.commandTail = " log.txt";
  fake.SetFile(kLog, TheLog());
  fake.SetFile(kShortZone, kOldShort);
  fake.SetFile(kLongZone, kOldLong);
  fake.shortPaths = {{"Forest Ruins 4.txt", kLongZone}};
}

// Every file of the host but the log, with its bytes.
std::map<std::string, std::string> Files(const FakePlatform& fake) {
  std::map<std::string, std::string> files;
  for (const std::string& name : fake.FileNames()) {
    if (name != kLog) files[name] = fake.Contents(name);
  }
  return files;
}

// The records of the log's run with room enough, and the files it leaves.
struct FullRun {
  std::set<std::string> records;
  std::map<std::string, std::string> files;
};

FullRun RunWithRoom() {
  FakePlatform fake;
  SetUpHost(fake);
  EXPECT_EQ(RunCartrix(fake), 0);
  EXPECT_EQ(fake.output, "");
  FullRun full{{}, Files(fake)};
  for (const auto& [name, bytes] : full.files) {
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t end = bytes.find("\r\n", at);
      full.records.insert(bytes.substr(at, end + 2 - at));
      at = end + 2;
    }
  }
  return full;
}

// Empty when bytes is a sequence of the known records.
std::string NotWhole(std::string_view bytes, const std::set<std::string>& records) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string_view::npos) return "unended: " + std::string(bytes.substr(at));
    const std::string line(bytes.substr(at, end + 2 - at));
    if (records.count(line) == 0) return "not a record: " + line;
    at = end + 2;
  }
  return "";
}

// The files after a run that failed part-way: each a beginning of what the
// full run leaves in it, ending at a line end, or (the staging file, which
// each commit fills anew) whole records; then a run with room again.
void ExpectWholeRecordsBeforeAndAfterARerun(FakePlatform& fake, const FullRun& full,
                                            const std::string& what) {
  EXPECT_NE(fake.output.find("in line No line number in module CARTRIX"), std::string::npos)
      << what << ": " << fake.output;
  for (const auto& [name, bytes] : Files(fake)) {
    EXPECT_EQ(NotWhole(bytes, full.records), "") << what << ", " << name;
    if (name == kShortZone || name == kLongZone) {
      EXPECT_TRUE(full.files.at(name).starts_with(bytes)) << what << ", " << name;
      EXPECT_TRUE(bytes.starts_with(name == kShortZone ? kOldShort : kOldLong))
          << what << ", " << name;
    }
  }
  fake.diskRoom.reset();
  fake.output.clear();
  EXPECT_EQ(RunCartrix(fake), 0) << what;
  EXPECT_EQ(fake.output, "") << what;
  for (const auto& [name, bytes] : Files(fake)) {
    EXPECT_EQ(NotWhole(bytes, full.records), "") << what << ", after a rerun, " << name;
  }
}

TEST(FullDiskRunTest, EveryFileHoldsWholeRecordsWhereverTheDiskFills) {
  const FullRun full = RunWithRoom();
  ASSERT_EQ(full.files.size(), 4u);  // the two zone files, a new one and the staging file
  std::size_t room = 0;
  for (;; ++room) {
    FakePlatform fake;
    SetUpHost(fake);
    fake.diskRoom = room;
    if (RunCartrix(fake) == 0 && fake.output.empty()) break;
    ExpectWholeRecordsBeforeAndAfterARerun(fake, full, "room for " + std::to_string(room));
    ASSERT_LT(room, 100000u) << "the run never fitted";
  }
  EXPECT_GT(room, 1000u);  // the run wrote that much, so the failures met every file
}

TEST(FullDiskRunTest, EveryFileHoldsWholeRecordsWhicheverWriteIsRefused) {
  const FullRun full = RunWithRoom();
  int nth = 1;
  for (;; ++nth) {
    FakePlatform fake;
    SetUpHost(fake);
    fake.Refuse(FakePlatform::Call::kWrite, "", HostError::kDiskFull, 1, nth - 1);
    if (RunCartrix(fake) == 0 && fake.output.empty()) break;
    ExpectWholeRecordsBeforeAndAfterARerun(fake, full, "write " + std::to_string(nth) + " refused");
  }
  EXPECT_GE(nth, 6);  // three commits, each a staging file and a zone file
}

}  // namespace
}  // namespace cartrix::driver
