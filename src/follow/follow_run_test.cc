// Whole follow runs on the fake host, the log growing at each wait: a stop
// files what is pending and ends with 0 and one line, also when more breaks
// come while it files them; a log that shrinks ends with 1; a failure ends
// with its report as ever and leaves the live status saying the run no
// longer follows; and however the log was cut while it grew, and wherever
// follow runs were stopped or killed and started again, the zone files are
// those of one plain run over the final log.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "driver/run_driver.h"
#include "follow/follow_run.h"
#include "host/testing/fake_platform.h"

namespace cartrix::follow {
namespace {

using host::FakePlatform;

constexpr const char* kLog = "C:\\WORK\\LOG.TXT";

std::string Line(const std::string& text) { return "(1)[T] " + text + "\r\n"; }

std::string Location(int first, int second, int third) {
  return Line("Your location is " + std::to_string(first) + ".00, " + std::to_string(second) +
              ".00, " + std::to_string(third) + ".00.  Your orientation is 1.00, 0.00, 0.00");
}

void SetUpFollow(FakePlatform& fake, const std::string& log) {
  fake.commandTail = " --follow log.txt";
  fake.environment = {"OS=Windows_NT"};
  fake.SetFile(kLog, log);
}

// The zone files of a fake host's folder: every file but the log and the
// tool's own, by name.
std::map<std::string, std::string> ZoneFiles(const FakePlatform& fake) {
  std::map<std::string, std::string> files;
  for (const std::string& name : fake.FileNames()) {
    const std::string leaf = name.substr(name.rfind('\\') + 1);
    if (leaf == "LOG.TXT" || leaf.starts_with("CARTRIX")) continue;
    const std::string bytes = fake.Contents(name);
    if (!bytes.empty()) files[leaf] = bytes;
  }
  return files;
}

std::map<std::string, std::string> PlainRunFiles(const std::string& log, int* status) {
  FakePlatform fake;
  fake.commandTail = " log.txt";
  fake.environment = {"OS=Windows_NT"};
  fake.SetFile(kLog, log);
  *status = driver::RunCartrix(fake);
  return ZoneFiles(fake);
}

const std::string kDrawing = Line("You have entered Antonica.") + Line("You say, \"BEGIN PATH\"") +
                             Location(1, 2, 3) + Location(4, 5, 6);
const std::string kRecord = "L  1,  3,  2,  4,  6,  5,  240,  160,  0\r\n";

TEST(FollowRun, AStopFilesWhatIsPendingEvenWhenMoreBreaksComeMeanwhile) {
  FakePlatform fake;
  SetUpFollow(fake, kDrawing);
  fake.onWait = [&] {
    // A break, and many more that come while the end files the records.
    if (fake.calls.waits == 2) fake.breakEvents.assign(50, 2);
  };
  EXPECT_EQ(driver::RunCartrix(fake), 0);
  EXPECT_EQ(fake.output, std::string(kStoppedLine) + "\r\n");
  EXPECT_EQ(fake.Contents("C:\\WORK\\ANTONICA.TXT"), kRecord);
  EXPECT_NE(fake.Contents("C:\\WORK\\CARTRIX.JSN").find("\"following\":false"),
            std::string::npos);
  EXPECT_FALSE(fake.breakEvents.empty());  // the later ones were never waited for
  EXPECT_EQ(fake.OpenHandleCount(), 0u);
  EXPECT_FALSE(fake.folderHeld);
}

TEST(FollowRun, AStopWhileCatchingUpEndsAfterTheLineItCameInAndTheNextRunGoesOn) {
  std::string log = kDrawing;
  // Chat that no handler needs to see.
  for (int i = 0; i < 300; ++i) log += Line("Somebody shouts, \"LFG\"");
  log += Location(7, 8, 9);
  FakePlatform fake;
  SetUpFollow(fake, log);
  // The break comes at the 60th look for one, among the lines of chat.
  fake.breakEvents.assign(99, 0);
  fake.breakEvents.push_back(2);
  EXPECT_EQ(driver::RunCartrix(fake), 0);
  EXPECT_EQ(fake.output, std::string(kStoppedLine) + "\r\n");
  EXPECT_EQ(fake.calls.waits, 0);
  EXPECT_EQ(fake.Contents("C:\\WORK\\ANTONICA.TXT"), kRecord);
  fake.Restart();
  fake.output.clear();
  fake.onWait = [&] { fake.breakEvents = {2}; };
  EXPECT_EQ(driver::RunCartrix(fake), 0);
  EXPECT_EQ(fake.Contents("C:\\WORK\\ANTONICA.TXT"),
            kRecord + "L  4,  6,  5,  7,  9,  8,  240,  160,  0\r\n");
}

TEST(FollowRun, ALogThatShrinksEndsWithOneAfterFilingWhatIsPending) {
  FakePlatform fake;
  SetUpFollow(fake, kDrawing);
  fake.onWait = [&] {
    if (fake.calls.waits == 2) fake.SetFile(kLog, kDrawing.substr(0, 10));
  };
  EXPECT_EQ(driver::RunCartrix(fake), 1);
  EXPECT_EQ(fake.output, std::string(kShrunkLine) + "\r\n");
  EXPECT_EQ(fake.Contents("C:\\WORK\\ANTONICA.TXT"), kRecord);
  EXPECT_NE(fake.Contents("C:\\WORK\\CARTRIX.JSN").find("\"following\":false"),
            std::string::npos);
}

TEST(FollowRun, ADeletedLogEndsWithZero) {
  FakePlatform fake;
  SetUpFollow(fake, kDrawing);
  fake.onWait = [&] {
    if (fake.calls.waits == 3) fake.Delete(kLog);
  };
  EXPECT_EQ(driver::RunCartrix(fake), 0);
  EXPECT_EQ(fake.output, std::string(kGoneLine) + "\r\n");
  EXPECT_EQ(fake.Contents("C:\\WORK\\ANTONICA.TXT"), kRecord);
}

TEST(FollowRun, ALogWithNothingNewIsFollowedFromItsPlace) {
  FakePlatform fake;
  SetUpFollow(fake, kDrawing + Line("You say, \"PLACE Gate\""));
  fake.onWait = [&] { fake.breakEvents = {2}; };
  ASSERT_EQ(driver::RunCartrix(fake), 0);
  const std::map<std::string, std::string> filed = ZoneFiles(fake);
  // Nothing new: the run shows where it stands, and the zone files stay.
  fake.Restart();
  fake.output.clear();
  int waits = 0;
  fake.onWait = [&] {
    if (++waits == 3) fake.breakEvents = {15};
  };
  EXPECT_EQ(driver::RunCartrix(fake), 0);
  EXPECT_EQ(fake.output, std::string(kStoppedLine) + "\r\n");
  EXPECT_EQ(ZoneFiles(fake), filed);
  EXPECT_NE(fake.Contents("C:\\WORK\\CARTRIX.JSN")
                .find("\"sequence\":2,\"following\":false,\"log\":\"log.txt\",\"zone\":\"Antonica\""),
            std::string::npos)
      << fake.Contents("C:\\WORK\\CARTRIX.JSN");
  // The next lines are filed where the last run left off.
  fake.Restart();
  fake.output.clear();
  fake.SetFile(kLog, kDrawing + Line("You say, \"PLACE Gate\"") + Location(7, 8, 9));
  fake.onWait = [&] { fake.breakEvents = {2}; };
  EXPECT_EQ(driver::RunCartrix(fake), 0);
  EXPECT_EQ(fake.Contents("C:\\WORK\\ANTONICA.TXT"),
            kRecord + "P  4,  6,  5, 128, 127, 129, 1, Gate\r\nL  4,  6,  5,  7,  9,  8,  240,  160,  0\r\n");
}

// How a follow run is made to fail at its second wait, once it has shown
// that it follows: what the log gains then, and what the host refuses.
struct FailureCase {
  const char* name;
  std::string log;  // what the log holds at the start
  std::string gained;
  std::function<void(FakePlatform&)> refuse;
  int status;
  std::string output;  // the address of a report as "XXXX:XXXX"
  bool statusWritten;  // whether the last update can still be written
};

// The output with the address of each failure report masked.
std::string MaskAddresses(std::string output) {
  static constexpr std::string_view kAt = " at address ";
  for (std::size_t at = output.find(kAt); at != std::string::npos;
       at = output.find(kAt, at + 1)) {
    output.replace(at + kAt.size(), 9, "XXXX:XXXX");
  }
  return output;
}

// The number after "sequence": in a status text; 0 when there is none.
long SequenceOf(const std::string& status) {
  const std::size_t at = status.find("\"sequence\":");
  return at == std::string::npos ? 0 : std::stol(status.substr(at + 11));
}

std::string Report(const std::string& text) {
  return "\r\n" + text + " in line No line number in module CARTRIX  at address XXXX:XXXX\r\n";
}

// A drawing in a zone whose file gets its long name by a rename.
const std::string kLongZoneDrawing = Line("You have entered Forest Ruins.") +
                                     Line("You say, \"BEGIN PATH\"") + Location(1, 2, 3) +
                                     Location(4, 5, 6);

const FailureCase kFailureCases[] = {
    {"ALogThatCannotBeRead", kDrawing, Location(7, 8, 9),
     [](FakePlatform& fake) {
       fake.Refuse(FakePlatform::Call::kRead, kLog, host::HostError::kIoError);
     },
     57, Report("Device I/O error"), true},
    {"AStagingWriteRefused", kDrawing, Location(7, 8, 9),
     [](FakePlatform& fake) {
       fake.Refuse(FakePlatform::Call::kWrite, "C:\\WORK\\CARTRIXQ.TMP",
                   host::HostError::kAccessDenied);
     },
     75, Report("Path/File access error"), true},
    {"AZoneFileRefusedAtTheCommit", kDrawing, Line("You have entered Qeynos."),
     [](FakePlatform& fake) {
       fake.Refuse(FakePlatform::Call::kCreate, "C:\\WORK\\ANTONICA.TXT",
                   host::HostError::kAccessDenied);
     },
     75, Report("Path/File access error"), true},
    {"ALongNameRefusedAtTheCommit", kLongZoneDrawing, Line("You have entered Qeynos."),
     [](FakePlatform& fake) { fake.refuseRenames = true; }, 1,
     "ERROR! LFNRen Function did not complete successfully.\r\n", true},
    {"ALineTooLong", kDrawing, Line(std::string(40000, 'x')), [](FakePlatform&) {}, 5,
     Report("Illegal function call"), true},
    {"TheStatusWriteRefusedOnce", kDrawing, Location(7, 8, 9),
     [](FakePlatform& fake) {
       fake.Refuse(FakePlatform::Call::kCreate, "C:\\WORK\\CARTRIXS.TMP",
                   host::HostError::kAccessDenied);
     },
     75, Report("Path/File access error"), true},
    // The disk is full: neither the records nor the status go out, and the
    // report stays the only one.
    {"AFullDisk", kDrawing, Location(7, 8, 9), [](FakePlatform& fake) { fake.diskRoom = 0; }, 61,
     Report("Disk full"), false},
};

class FollowRunFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(FollowRunFailure, LeavesTheStatusSayingItNoLongerFollowsAndItsReportAsItIs) {
  const FailureCase& c = GetParam();
  FakePlatform fake;
  SetUpFollow(fake, c.log);
  std::string shown;
  fake.onWait = [&] {
    if (fake.calls.waits != 2) return;
    shown = fake.Contents("C:\\WORK\\CARTRIX.JSN");
    fake.SetFile(kLog, c.log + c.gained);
    c.refuse(fake);
  };
  EXPECT_EQ(driver::RunCartrix(fake), c.status);
  EXPECT_EQ(MaskAddresses(fake.output), c.output);
  ASSERT_NE(shown.find("\"following\":true"), std::string::npos) << shown;
  const std::string last = fake.Contents("C:\\WORK\\CARTRIX.JSN");
  if (c.statusWritten) {
    EXPECT_NE(last.find(",\"following\":false,"), std::string::npos) << last;
    EXPECT_NE(last.find(",\"stagingBytes\":0,"), std::string::npos) << last;
    EXPECT_GT(SequenceOf(last), SequenceOf(shown));
  } else {
    EXPECT_EQ(last, shown);
  }
  EXPECT_EQ(fake.OpenHandleCount(), 0u);
  EXPECT_FALSE(fake.folderHeld);
}

INSTANTIATE_TEST_SUITE_P(Failures, FollowRunFailure, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return info.param.name;
                         });

// Logs of a few zones, each with drawings, labels and notices, in CR LF, a
// few lines ended by a CR alone, NULs in lines and now and then a 1Ah byte
// that ends the log for good; always ending with CR LF. The
// zones have short names: the fake host gives a long-named file made by a
// rename no alias, so its second commit could not find it (the end-to-end
// tests follow long-named zones on the real host).
std::string GeneratedLog(std::mt19937& random) {
  static const char* const kZones[] = {"Antonica", "Qeynos", "Keep 2", "Everfrst"};
  std::string log;
  const int lines = 5 + static_cast<int>(random() % 60);
  for (int i = 0; i < lines; ++i) {
    switch (random() % 10) {
      case 0:
        log += Line(std::string("You have entered ") + kZones[random() % 4] + ".");
        break;
      case 1:
        log += Line("You have entered an area where levitation effects do not function.");
        break;
      case 2:
        log += Line(random() % 2 == 0 ? "You say, \"BEGIN PATH\"" : "You say, \"BEGIN OUTLINE\"");
        break;
      case 3:
        log += Line("You say, \"END OUTLINE\"");
        break;
      case 4:
        log += Line("You say, \"PLACE Gate " + std::to_string(random() % 100) + "\"");
        break;
      case 5:
        log += Line("You hit a gnoll for 42 points of crushing damage.");
        break;
      default:
        log += Location(static_cast<int>(random() % 200) - 100, static_cast<int>(random() % 20),
                        static_cast<int>(random() % 200) - 100);
    }
    if (random() % 12 == 0) log.insert(log.size() - 2 - random() % 10, 1, '\0');
    if (random() % 12 == 0) log.pop_back();  // a CR alone ends this line
    if (random() % 40 == 0) log += '\x1A';
  }
  if (!log.ends_with("\r\n")) log += Line("You hit a gnoll for 42 points of crushing damage.");
  return log;
}

// The log grows by pieces cut at random bytes, one piece at each wait; a run
// is stopped by a break at a random wait or killed at a random host call,
// and another follows on, until the whole log is there and a last run has
// read it all.
TEST(FollowRun, StoppedAndKilledAnyNumberOfTimesGivesOnePlainRunsZoneFiles) {
  std::mt19937 random(20121202);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string log = GeneratedLog(random);
    int plainStatus = -1;
    const std::map<std::string, std::string> expected = PlainRunFiles(log, &plainStatus);
    ASSERT_EQ(plainStatus, 0);

    std::vector<std::size_t> cuts;
    for (int i = static_cast<int>(random() % 6); i > 0; --i) cuts.push_back(random() % log.size());
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(log.size());
    std::size_t piece = 0;
    FakePlatform fake;
    SetUpFollow(fake, log.substr(0, cuts[0]));
    for (int run = 0; run < 40; ++run) {
      const bool whole = piece + 1 >= cuts.size();
      // The last run reads the whole log, then stops.
      const int stopAt = whole ? 2 : 1 + static_cast<int>(random() % 4);
      int waits = 0;
      fake.onWait = [&] {
        if (piece + 1 < cuts.size() && random() % 2 == 0) {
          fake.SetFile(kLog, log.substr(0, cuts[++piece]));
        }
        if (++waits >= stopAt) fake.breakEvents = {2};
      };
      const bool kill = !whole && random() % 3 == 0;
      if (kill) fake.CrashAfter(fake.CallsMade() + 1 + static_cast<long>(random() % 60));
      int status = -1;
      try {
        status = driver::RunCartrix(fake);
      } catch (const FakePlatform::Crash&) {
        status = -2;
      }
      if (!kill) {
        ASSERT_EQ(status, 0) << fake.output;
      }
      fake.Restart();
      fake.output.clear();
      fake.breakEvents.clear();
      if (whole && status == 0) break;
    }
    EXPECT_EQ(ZoneFiles(fake), expected);
  }
}

}  // namespace
}  // namespace cartrix::follow
