// The real binary on a small tmpfs that fills up while it writes the staging
// file, or while it appends to a short or a long zone file: the run reports
// the full disk and every file holds whole records; once space is freed, the
// next run appends whole records after them; and two fresh small disks are
// two folders to the folder lock. Needs the right to mount (root); skips
// itself where it has not.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "host/testing/log_line.h"
#include "run_cartrix.h"
#include "whole_records.h"

namespace cartrix::tests {
namespace {

namespace fs = std::filesystem;
using host::testing::LogLine;

constexpr std::string_view kLog = "eq2log_Bob.txt";
constexpr std::string_view kFiller = "FILLER.BIN";
const std::string kOld =
    "P  9,  9,  9, 128, 127, 129, 1, Old\r\nL  9,  9,  9,  8,  8,  8,  0,  0,  0\r\n";

// A log of one zone whose records take about `bytes`: place records with long
// labels (some holding an LF, and a CR LF after one, as a log line may), and
// segments between them.
std::string LogOf(std::string_view zone, std::size_t bytes) {
  std::string log =
      LogLine("You have entered " + std::string(zone) + ".") + LogLine("You say, \"BEGIN PATH\"");
  for (int i = 0; log.size() < bytes; ++i) {
    log += LogLine("Your location is " + std::to_string(i) +
                   ".00, 2.00, 3.00.  Your orientation is 87.10, your pitch is 0.00, and your roll "
                   "is 0.00");
    std::string label(300 + 37 * (i % 11), static_cast<char>('a' + i % 26));
    if (i % 3 == 1) label[label.size() / 2] = '\n';
    if (i % 3 == 2) label.replace(label.size() / 3, 3, "\n\r\n");
    log += LogLine("You say, \"PLACE " + label + "\"");
  }
  return log;
}

// A tmpfs of 64 KiB mounted on a folder, unmounted again at the end.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& dir) : dir_(dir) {
    mounted_ = ::mount("none", dir.c_str(), "tmpfs", 0, "size=64k") == 0;
    if (!mounted_) why_ = std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount(dir_.c_str());
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  std::size_t FreeBytes() const {
    struct statvfs status;
    return ::statvfs(dir_.c_str(), &status) == 0 ? status.f_bavail * status.f_frsize : 0;
  }

 private:
  fs::path dir_;
  bool mounted_ = false;
  std::string why_;
};

struct SmallDiskCase {
  const char* what;
  std::string zone;
  std::string zoneFile;  // "" when the zone has no file before the run
  std::size_t records;   // about how many bytes of records the log makes
  int roomPercent;       // the room left, in percent of the records' bytes
};

// The staging file fills the disk before the commit, or it fits and the
// append to the zone file fills it; each at a few points.
const SmallDiskCase kCases[] = {
    {"staging file", "Qeynos", "", 16000, 30},
    {"staging file", "Qeynos", "", 16000, 70},
    {"short zone file", "Qeynos", "Qeynos.txt", 12000, 130},
    {"short zone file", "Qeynos", "Qeynos.txt", 12000, 160},
    {"long zone file", "Forest Ruins 4", "Forest Ruins 4.txt", 12000, 130},
    {"long zone file", "Forest Ruins 4", "Forest Ruins 4.txt", 12000, 160},
};

std::string Describe(const SmallDiskCase& c) {
  return std::string(c.what) + ", room for " + std::to_string(c.roomPercent) + "% of the records";
}

// Every file but the log and the filler holds whole records.
void ExpectWholeRecords(const fs::path& dir, const std::string& what) {
  for (const auto& [name, bytes] : ListEntries(dir)) {
    if (name == kLog || name == kFiller) continue;
    EXPECT_TRUE(WholeRecords(bytes))
        << what << ": " << name << "\n"
        << Visible(bytes.substr(bytes.size() > 300 ? bytes.size() - 300 : 0));
  }
}

TEST(SmallDiskTest, AFullDiskLeavesWholeRecordsAndTheNextRunAppendsAfterThem) {
  for (const SmallDiskCase& c : kCases) {
    const std::string what = Describe(c);
    SCOPED_TRACE(what);
    const std::string log = LogOf(c.zone, c.records);
    ScratchFolder scratch;
    SmallDisk disk(scratch.run());
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.why();
    WriteBytes(scratch.run() / kLog, log);
    if (!c.zoneFile.empty()) WriteBytes(scratch.run() / c.zoneFile, kOld);
    const std::size_t room = c.records * static_cast<std::size_t>(c.roomPercent) / 100;
    const std::size_t free = disk.FreeBytes();
    ASSERT_GT(free, room) << "the log takes too much of the disk";
    WriteBytes(scratch.run() / kFiller, std::string(free - room, 'f'));

    const RunResult full = RunCartrix(scratch.run(), {std::string(kLog)});
    ASSERT_TRUE(full.exited) << DescribeEnd(full);
    EXPECT_EQ(full.exitStatus, 61);
    EXPECT_EQ(MaskAddresses(full.out),
              "\r\nDisk full in line No line number in module CARTRIX  at address " +
                  std::string(kAddressMask) + "\r\n");
    EXPECT_EQ(full.err, "");
    ExpectWholeRecords(scratch.run(), what);
    std::string before;
    if (!c.zoneFile.empty()) {
      before = ReadBytes(scratch.run() / c.zoneFile);
      EXPECT_TRUE(before.starts_with(kOld)) << Visible(before.substr(0, 200));
    }

    fs::remove(scratch.run() / kFiller);
    const RunResult again = RunCartrix(scratch.run(), {std::string(kLog)});
    ASSERT_TRUE(again.exited) << DescribeEnd(again);
    EXPECT_EQ(again.exitStatus, 0) << again.out;
    ExpectWholeRecords(scratch.run(), what + ", after the second run");
    if (!c.zoneFile.empty()) {
      EXPECT_EQ(ReadBytes(scratch.run() / c.zoneFile),
                before + ReadBytes(scratch.run() / "CARTRIXQ.TMP"));
    }
  }
}

// With --new, a commit that fills the disk fails with 61 and leaves the zone
// file with whole records; the next run with room takes the records that
// commit had copied back out and files the whole zone again: the zone file
// ends as one plain run with room makes it.
TEST(SmallDiskTest, WithNewARefusedCommitIsTakenBackAndFiledAgain) {
  for (const char* zone : {"Qeynos", "Forest Ruins 4"}) {
    SCOPED_TRACE(zone);
    const std::string zoneFile = std::string(zone) + ".txt";
    const std::string log = LogOf(zone, 12000);
    ScratchFolder roomy;
    WriteBytes(roomy.run() / kLog, log);
    WriteBytes(roomy.run() / zoneFile, kOld);
    ASSERT_EQ(RunCartrix(roomy.run(), {std::string(kLog)}).exitStatus, 0);
    const Entries roomyFiles = ListEntries(roomy.run());
    const std::string expected = roomyFiles.count(zoneFile) != 0
                                     ? roomyFiles.at(zoneFile)
                                     : ReadBytes(roomy.run() / "QEYNOS.TXT");

    ScratchFolder scratch;
    SmallDisk disk(scratch.run());
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.why();
    WriteBytes(scratch.run() / kLog, log);
    WriteBytes(scratch.run() / zoneFile, kOld);
    const std::size_t room = 12000 * 160 / 100 + 4096;  // the staging and the resume file fit
    const std::size_t free = disk.FreeBytes();
    ASSERT_GT(free, room) << "the log takes too much of the disk";
    WriteBytes(scratch.run() / kFiller, std::string(free - room, 'f'));

    const RunResult full = RunCartrix(scratch.run(), {"--new", std::string(kLog)});
    ASSERT_TRUE(full.exited) << DescribeEnd(full);
    EXPECT_EQ(full.exitStatus, 61) << full.out;
    for (const auto& [name, bytes] : ListEntries(scratch.run())) {
      if (name == zoneFile || name == "QEYNOS.TXT" || name == "CARTRIXQ.TMP") {
        EXPECT_TRUE(WholeRecords(bytes)) << name;
      }
    }
    // The commit had copied records when the disk filled.
    EXPECT_GT(ReadBytes(scratch.run() / zoneFile).size(), kOld.size());
    fs::remove(scratch.run() / kFiller);
    const RunResult again = RunCartrix(scratch.run(), {"--new", std::string(kLog)});
    ASSERT_TRUE(again.exited) << DescribeEnd(again);
    EXPECT_EQ(again.exitStatus, 0) << again.out;
    const Entries files = ListEntries(scratch.run());
    const std::string filed =
        files.count(zoneFile) != 0 ? files.at(zoneFile) : ReadBytes(scratch.run() / "QEYNOS.TXT");
    EXPECT_EQ(filed, expected) << Visible(filed.substr(0, 300));
  }
}

// Two fresh small disks are two folders, although their roots may look alike
// (the same inode, no volume serial number under Wine): a run on one goes on
// while a following run holds the other.
TEST(SmallDiskTest, RunsOnTwoFreshDisksGoOnAtOnce) {
  ScratchFolder one;
  ScratchFolder two;
  SmallDisk first(one.run());
  if (!first.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << first.why();
  SmallDisk second(two.run());
  ASSERT_TRUE(second.mounted()) << second.why();
  const std::string log = LogOf("Qeynos", 2000) + LogLine("You have entered Antonica.");
  WriteBytes(one.outer() / "LOG.TXT", log);
  WriteBytes(two.run() / kLog, log);
  const fs::path status = one.run() / "CARTRIX.JSN";
  {
    BackgroundRun following(TestedProgram(), one.run(), {"--follow", "../Log.txt"});
    // The live status is written once the run holds its folder.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(status) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(fs::exists(status)) << following.OutputSoFar();
    const RunResult beside = RunCartrix(two.run(), {std::string(kLog)});
    EXPECT_EQ(DescribeEnd(beside), "exit status 0") << Visible(beside.out);
    fs::remove(one.outer() / "LOG.TXT");  // ends the following run
    const RunResult followed = following.Finish();
    EXPECT_EQ(DescribeEnd(followed), "exit status 0") << Visible(followed.out);
  }
  const std::string filed = ReadBytes(two.run() / "QEYNOS.TXT");
  EXPECT_TRUE(WholeRecords(filed)) << Visible(filed.substr(0, 300));
  EXPECT_GT(filed.size(), 1000u);
  EXPECT_EQ(ReadBytes(one.run() / "QEYNOS.TXT"), filed);
}

}  // namespace
}  // namespace cartrix::tests
