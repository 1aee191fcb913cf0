// A stop signal in the middle of a log: the run ends at the next step with
// "*Break*" and 128 + the signal as exit status, and every record written
// before the signal is kept in the staging file. The same holds wherever the
// run waits or works: for a fifo's writer, for bytes from an idle one, or in
// a line of NULs that never ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "host/testing/log_line.h"
#include "run_cartrix.h"

namespace {

using cartrix::host::testing::LogLine;
using cartrix::tests::ProcessState;

// Waits until the tool has taken every byte written so far and waits for more.
bool WaitUntilIdle(int fifo, pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    int unread = -1;
    if (ioctl(fifo, FIONREAD, &unread) == 0 && unread == 0 && ProcessState(pid) == 'S') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0)
    bytes.append(buffer, static_cast<std::size_t>(got));
  return bytes;
}

std::string FileContents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteAll(int fd, std::string_view bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Starts the tool in directory on the log, with standard input from
// /dev/null and standard output into a pipe whose read end goes to *output.
pid_t StartTool(const std::string& directory, const std::string& log, int* output) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(120);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(ends[1], 1);
    close(ends[0]);
    execl(CARTRIX_BINARY, CARTRIX_BINARY, log.c_str(), static_cast<char*>(nullptr));
    _exit(121);
  }
  close(ends[1]);
  *output = ends[0];
  return pid;
}

TEST(BreakSignal, EndsTheRunAtTheNextStepAndKeepsTheRecords) {
  if (!cartrix::tests::TestsPosixBuild()) GTEST_SKIP() << "POSIX only: stop signals and a fifo";
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const cartrix::tests::ScratchFolder folder;
    const std::string directory = folder.run().string();
    const std::string log = directory + "/LOG.TXT";
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    int output = -1;
    const pid_t pid = StartTool(directory, "log.txt", &output);
    ASSERT_GE(pid, 0);
    const int fifo = open(log.c_str(), O_WRONLY);
    ASSERT_GE(fifo, 0);
    WriteAll(fifo, LogLine("You have entered Forest Ruins 4.") +
                       LogLine("You say, \"BEGIN PATH\"") +
                       LogLine("Your location is 1.00, 2.00, 3.00.  Your orientation is 1") +
                       LogLine("Your location is 4.00, 5.00, 6.00.  Your orientation is 1"));
    ASSERT_TRUE(WaitUntilIdle(fifo, pid));
    ASSERT_EQ(kill(pid, signal), 0);
    // The break ends the wait for the next line: a line that comes now is not
    // handled, and may find the run gone (so no SIGPIPE for the test).
    const std::string late = LogLine("Your location is 7.00, 8.00, 9.00.  Your orientation is 1");
    const auto previous = ::signal(SIGPIPE, SIG_IGN);
    [[maybe_unused]] const ssize_t ignored = write(fifo, late.data(), late.size());
    ::signal(SIGPIPE, previous);
    const std::string said = ReadAll(output);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(fifo);
    close(output);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_EQ(said, "*Break*");
    EXPECT_EQ(FileContents(directory + "/CARTRIXQ.TMP"),
              "L  1,  3,  2,  4,  6,  5,  240,  160,  0\r\n");
    // The log and the staging file, and nothing else.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"CARTRIXQ.TMP", "LOG.TXT"}));
  }
}

// Where a run is when the signal comes.
enum class Wait {
  kNoWriter,     // the log is a fifo that nobody has opened for writing
  kIdleWriter,   // a writer holds the fifo open and writes nothing
  kAfterChat,    // the writer wrote chat lines (no marker) and went idle
  kEndlessNuls,  // the log is /dev/zero: one line of NULs without end
  kSparseNuls,   // a regular file of 8 GiB that holds nothing but NULs
};

struct WaitCase {
  const char* name;
  Wait wait;
};

// A child that a failed assertion leaves behind is killed.
struct ChildGuard {
  pid_t pid = -1;
  ~ChildGuard() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

// Waits until the run has opened its staging file, so it is past its start.
bool WaitForStagingFile(const std::string& directory) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (std::filesystem::exists(directory + "/CARTRIXQ.TMP")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Runs the tool into the wait, signals it, and checks that it ended through
// the break within five seconds.
void BreakInWait(const WaitCase& c, int signal) {
  const cartrix::tests::ScratchFolder folder;
  const std::string directory = folder.run().string();
  const std::string log = directory + "/LOG.TXT";
  std::string logArgument = "log.txt";
  if (c.wait == Wait::kEndlessNuls) {
    logArgument = "/dev/zero";
  } else if (c.wait == Wait::kSparseNuls) {
    const int file = open(log.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(ftruncate(file, off_t{8} << 30), 0);
    close(file);
  } else {
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
  }
  int output = -1;
  const pid_t pid = StartTool(directory, logArgument, &output);
  ASSERT_GE(pid, 0);
  ChildGuard guard{pid};
  int writer = -1;
  if (c.wait == Wait::kIdleWriter || c.wait == Wait::kAfterChat) {
    writer = open(log.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
  }
  if (c.wait == Wait::kAfterChat) {
    WriteAll(writer, LogLine("Bob says, \"hello\""));
  }
  ASSERT_TRUE(WaitForStagingFile(directory));
  if (writer >= 0) {
    ASSERT_TRUE(WaitUntilIdle(writer, pid));
  } else if (c.wait == Wait::kNoWriter) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ProcessState(pid) != 'S' && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // deep in the NULs
  }
  const auto signalled = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(pid, signal), 0);
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() - signalled < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (ended == 0) {
    ADD_FAILURE() << "still running 5 s after the signal";
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  guard.pid = -1;
  if (writer >= 0) close(writer);
  const std::string said = ReadAll(output);
  close(output);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
  EXPECT_EQ(said, "*Break*");
  EXPECT_EQ(FileContents(directory + "/CARTRIXQ.TMP"), "");
}

TEST(BreakSignal, EndsEveryWaitWithinSeconds) {
  if (!cartrix::tests::TestsPosixBuild()) GTEST_SKIP() << "POSIX only: stop signals and a fifo";
  const WaitCase cases[] = {
      {"fifo without writer", Wait::kNoWriter},
      {"fifo with an idle writer", Wait::kIdleWriter},
      {"fifo idle after chat lines", Wait::kAfterChat},
      {"/dev/zero", Wait::kEndlessNuls},
      {"sparse file of NULs", Wait::kSparseNuls},
  };
  for (const WaitCase& c : cases) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(c.name) + ", signal " + std::to_string(signal));
      BreakInWait(c, signal);
    }
  }
}

}  // namespace
