// Tests of the run's hold on its maps folder, on the fake host: taken right
// after the log is opened, let go after the last channel is closed and before
// the key prompt, refused with 70 before any file is touched, and done
// without where the host cannot lock.
#include "driver/run_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/testing/fake_platform.h"

namespace cartrix::driver {
namespace {

using host::FakePlatform;
using FolderLock = host::Platform::FolderLock;

constexpr const char* kLog = "C:\\WORK\\LOG.TXT";
// Two locations after BEGIN PATH make exactly one line record, filed when the run ends because no
// later zone line commits it. The second and third numbers change places on the way: 1, 2, 3 to 4,
// 5, 6 is filed as "L  1,  3,  2,  4,  6,  5".
const std::string kLogLines =
    "(1)[T] You have entered Antonica.\r\n(1)[T] You say, \"BEGIN PATH\"\r\n"
    "(1)[T] Your location is 1.00, 2.00, 3.00.  Your orientation is 1\r\n"
    "(1)[T] Your location is 4.00, 5.00, 6.00.  Your orientation is 1\r\n";

// The tail is lower case with a leading blank, yet it must reach LOG.TXT: the parser takes the
// name from the folded, trimmed tail.
void SetUpRun(FakePlatform& fake) {
  fake.commandTail = " log.txt";
  fake.environment = {"OS=Windows_NT"};
  fake.SetFile(kLog, kLogLines);
}

// Gives the first match, or log.size() when the call was never made, so a caller checks against
// the size before using the index.
std::size_t IndexOf(const std::vector<std::string>& log, const std::string& call) {
  return static_cast<std::size_t>(std::find(log.begin(), log.end(), call) - log.begin());
}

TEST(FolderHold, IsTakenAfterTheLogOpensAndLetGoAfterTheLastClose) {
  FakePlatform fake;
  SetUpRun(fake);
  EXPECT_EQ(RunCartrix(fake), 0);
  EXPECT_FALSE(fake.folderHeld);
  const std::vector<std::string>& log = fake.log;
  const std::size_t lock = IndexOf(log, "LockWorkingFolder");
  ASSERT_LT(lock, log.size());
  EXPECT_EQ(IndexOf(log, "Open C:\\WORK\\LOG.TXT read-only"), lock - 1);
  // Nothing else was opened or created before.
  for (std::size_t i = 0; i + 1 < lock; ++i)
    EXPECT_EQ(log[i].rfind("Create", 0), std::string::npos);
  EXPECT_EQ(log.back(), "UnlockWorkingFolder");
  // CommitLastZone closes all channels both before and after the commit, so the count shows that
  // the hold is not dropped at the first of these and taken again.
  EXPECT_EQ(std::count(log.begin(), log.end(), "UnlockWorkingFolder"), 1);
  EXPECT_EQ(fake.Contents("C:\\WORK\\ANTONICA.TXT"),
            "L  1,  3,  2,  4,  6,  5,  240,  160,  0\r\n");
}

TEST(FolderHold, IsLetGoBeforeTheKeyPromptWaits) {
  FakePlatform fake;
  SetUpRun(fake);
  fake.inputIsConsole = true;
  fake.outputIsConsole = true;
  // The staging file is created right after the hold is taken, so this refusal ends the run with
  // the log open and the folder held. The failure path has to undo both before it waits.
  fake.Refuse(FakePlatform::Call::kCreate, "C:\\WORK\\CARTRIXQ.TMP",
              host::HostError::kDirectoryFull);
  EXPECT_EQ(RunCartrix(fake), 67);
  const std::size_t unlock = IndexOf(fake.log, "UnlockWorkingFolder");
  ASSERT_LT(unlock, fake.log.size());
  EXPECT_EQ(IndexOf(fake.log, "WaitForKey"), unlock + 1);
  EXPECT_EQ(fake.log[unlock - 1], "Close C:\\WORK\\LOG.TXT");
}

TEST(FolderHold, AFolderHeldByAnotherRunFailsWith70BeforeAnyFileIsTouched) {
  FakePlatform fake;
  SetUpRun(fake);
  // Opening the staging file for writing would replace these bytes; they survive only if the hold
  // is refused before that step of StartUp.
  fake.SetFile("C:\\WORK\\CARTRIXQ.TMP", "old\r\n");
  fake.folderLock = FolderLock::kHeldByOther;
  EXPECT_EQ(RunCartrix(fake), 70);
  EXPECT_TRUE(fake.output.starts_with(
      "\r\nPermission denied in line No line number in module CARTRIX  at address "))
      << fake.output;
  EXPECT_EQ(fake.calls.creates, 0);
  EXPECT_EQ(fake.calls.writes, 0);
  EXPECT_EQ(fake.calls.cuts, 0);
  EXPECT_EQ(fake.Contents("C:\\WORK\\CARTRIXQ.TMP"), "old\r\n");
  // No ANTONICA.TXT here: the run ended before the read loop, so no zone was committed.
  EXPECT_EQ(fake.FileNames(),
            (std::vector<std::string>{"C:\\WORK\\CARTRIXQ.TMP", "C:\\WORK\\LOG.TXT"}));
}

TEST(FolderHold, WhereTheHostCannotLockTheRunGoesOnWithout) {
  FakePlatform fake;
  SetUpRun(fake);
  // Unlike kHeldByOther, this must not end the run: the same record is filed as with a hold, and
  // nothing is printed.
  fake.folderLock = FolderLock::kCannotLock;
  EXPECT_EQ(RunCartrix(fake), 0);
  EXPECT_EQ(fake.output, "");
  EXPECT_EQ(fake.Contents("C:\\WORK\\ANTONICA.TXT"),
            "L  1,  3,  2,  4,  6,  5,  240,  160,  0\r\n");
}

TEST(FolderHold, TheUsageTextAndTheVersionTakeNoHold) {
  // The empty tail and /? parse to kUsage, the others to kHelp and kVersion. StartUp returns for
  // all of them before it opens a log, so none is set up.
  for (const char* tail : {"", " /?", " --help", " --version"}) {
    FakePlatform fake;
    fake.commandTail = tail;
    EXPECT_EQ(RunCartrix(fake), 0) << tail;
    EXPECT_NE(fake.output, "") << tail;
    EXPECT_EQ(IndexOf(fake.log, "LockWorkingFolder"), fake.log.size()) << tail;
  }
}

}  // namespace
}  // namespace cartrix::driver
