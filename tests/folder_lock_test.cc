// One run at a time in a maps folder: a run that finds its folder held by
// another run fails with 70 before it touches any file there, while runs in
// different folders go on side by side. The first run is kept in the middle
// of its work by a fifo log that gets its lines only when the test says so.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "host/testing/log_line.h"
#include "run_cartrix.h"

namespace cartrix::tests {
namespace {

namespace fs = std::filesystem;
using host::testing::LogLine;

const std::string kLogLines = LogLine("You have entered Antonica.") +
                              LogLine("You say, \"BEGIN PATH\"") +
                              LogLine("Your location is 1.00, 2.00, 3.00.  Your orientation is 1") +
                              LogLine("Your location is 4.00, 5.00, 6.00.  Your orientation is 1") +
                              LogLine("You have entered Qeynos.");
const std::string kRecord = "L  1,  3,  2,  4,  6,  5,  240,  160,  0\r\n";
const std::string kDeniedReport =
    "\r\nPermission denied in line No line number in module CARTRIX  at address ####:####\r\n";

// A run in a scratch folder's run folder on a fifo log beside it, which
// waits for the log's lines until Feed gives them.
class WaitingRun {
 public:
  explicit WaitingRun(const ScratchFolder& scratch)
      : log_((scratch.outer() / "FIFO.TXT").string()) {
    if (mkfifo(log_.c_str(), 0600) != 0) return;
    const std::string directory = scratch.run().string();
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_RDWR);
      if (chdir(directory.c_str()) != 0 || null < 0) _exit(120);
      dup2(null, 0);
      dup2(null, 1);
      execl(CARTRIX_BINARY, CARTRIX_BINARY, log_.c_str(), static_cast<char*>(nullptr));
      _exit(121);
    }
  }
  ~WaitingRun() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  WaitingRun(const WaitingRun&) = delete;
  WaitingRun& operator=(const WaitingRun&) = delete;

  // Whether the run got as far as its staging file, which it opens only once
  // it holds the folder: one of its descriptors leads there.
  bool WaitUntilHolding() const {
    if (pid_ <= 0) return false;
    const fs::path descriptors = "/proc/" + std::to_string(pid_) + "/fd";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(descriptors, error)) {
        std::error_code ignored;
        if (fs::read_symlink(entry.path(), ignored).filename() == "CARTRIXQ.TMP") return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Writes the lines and ends the log; the exit status of the run, -1 when it
  // did not exit.
  int Feed(const std::string& lines) {
    const int fifo = open(log_.c_str(), O_WRONLY);
    if (fifo < 0) return -1;
    const bool whole =
        write(fifo, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
    close(fifo);
    int status = 0;
    if (!whole || waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::string log_;
  pid_t pid_ = -1;
};

// A second run in a held folder: 70, its report, and every file as it was.
void ExpectRefusedWithoutATouch(const fs::path& folder) {
  const Entries before = ListEntries(folder);
  const RunResult result = RunCartrix(folder, {"second.txt"});
  ASSERT_TRUE(result.exited) << DescribeEnd(result);
  EXPECT_EQ(result.exitStatus, 70);
  EXPECT_EQ(MaskAddresses(result.out), kDeniedReport) << Visible(result.out);
  EXPECT_EQ(CompareEntries(before, ListEntries(folder)), "");
}

TEST(FolderLock, ASecondRunInAHeldFolderFailsWith70AndTouchesNothing) {
  if (!TestsPosixBuild()) GTEST_SKIP() << "POSIX only: a fifo log and flock";
  const ScratchFolder scratch;
  const fs::path folder = scratch.run();
  MakeEntries(folder, {{"SECOND.TXT", kLogLines},
                       {"ANTONICA.TXT", "L  7,  7,  7,  8,  8,  8,  0,  0,  0\r\n"},
                       {"CARTRIXQ.TMP", "left from before\r\n"}});
  WaitingRun first(scratch);
  ASSERT_TRUE(first.WaitUntilHolding());
  ExpectRefusedWithoutATouch(folder);
  // The first run goes on undisturbed; once it has ended, the folder is free.
  EXPECT_EQ(first.Feed(kLogLines), 0);
  EXPECT_EQ(ReadBytes(folder / "ANTONICA.TXT"),
            "L  7,  7,  7,  8,  8,  8,  0,  0,  0\r\n" + kRecord);
  const RunResult after = RunCartrix(folder, {"second.txt"});
  EXPECT_EQ(DescribeEnd(after), "exit status 0") << Visible(after.out);
  EXPECT_EQ(ReadBytes(folder / "ANTONICA.TXT"),
            "L  7,  7,  7,  8,  8,  8,  0,  0,  0\r\n" + kRecord + kRecord);
}

TEST(FolderLock, ALockThatAnotherProgramHoldsRefusesTheRunToo) {
  if (!TestsPosixBuild()) GTEST_SKIP() << "POSIX only: a fifo log and flock";
  const ScratchFolder scratch;
  const fs::path folder = scratch.run();
  MakeEntries(folder, {{"SECOND.TXT", kLogLines}, {"CARTRIXQ.TMP", "left from before\r\n"}});
  const int held = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  ExpectRefusedWithoutATouch(folder);
  close(held);
  const RunResult after = RunCartrix(folder, {"second.txt"});
  EXPECT_EQ(DescribeEnd(after), "exit status 0") << Visible(after.out);
  EXPECT_EQ(ReadBytes(folder / "ANTONICA.TXT"), kRecord);
}

TEST(FolderLock, RunsInTwoFoldersGoOnAtOnce) {
  if (!TestsPosixBuild()) GTEST_SKIP() << "POSIX only: a fifo log and flock";
  const ScratchFolder one;
  const ScratchFolder two;
  WaitingRun first(one);
  WaitingRun second(two);
  ASSERT_TRUE(first.WaitUntilHolding());
  ASSERT_TRUE(second.WaitUntilHolding());
  EXPECT_EQ(first.Feed(kLogLines), 0);
  EXPECT_EQ(second.Feed(kLogLines), 0);
  for (const ScratchFolder* scratch : {&one, &two}) {
    EXPECT_EQ(ReadBytes(scratch->run() / "ANTONICA.TXT"), kRecord);
  }
}

}  // namespace
}  // namespace cartrix::tests
