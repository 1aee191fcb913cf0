// A stop signal in the middle of a log: the run ends at the next step with
// "*Break*" and 128 + the signal as exit status, and every record written
// before the signal is kept in the staging file.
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

#include "run_cartrix.h"

namespace {

// The process state letter from /proc ('S' while it waits for input).
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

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

TEST(BreakSignal, EndsTheRunAtTheNextStepAndKeepsTheRecords) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const cartrix::tests::ScratchFolder folder;
    const std::string directory = folder.run().string();
    const std::string log = directory + "/LOG.TXT";
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (chdir(directory.c_str()) != 0) _exit(120);
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      dup2(output[1], 1);
      close(output[0]);
      execl(CARTRIX_BINARY, CARTRIX_BINARY, "log.txt", static_cast<char*>(nullptr));
      _exit(121);
    }
    close(output[1]);
    const int fifo = open(log.c_str(), O_WRONLY);
    ASSERT_GE(fifo, 0);
    const std::string prefix = "(1354411987)[Sun Dec 02 12:33:07 2012] ";
    WriteAll(fifo, prefix + "You have entered Forest Ruins 4.\r\n" + prefix +
                       "You say, \"BEGIN PATH\"\r\n" + prefix +
                       "Your location is 1.00, 2.00, 3.00.  Your orientation is 1\r\n" + prefix +
                       "Your location is 4.00, 5.00, 6.00.  Your orientation is 1\r\n");
    ASSERT_TRUE(WaitUntilIdle(fifo, pid));
    ASSERT_EQ(kill(pid, signal), 0);
    // The break ends the wait for the next line: a line that comes now is not
    // handled, and may find the run gone (so no SIGPIPE for the test).
    const std::string late =
        prefix + "Your location is 7.00, 8.00, 9.00.  Your orientation is 1\r\n";
    const auto previous = ::signal(SIGPIPE, SIG_IGN);
    [[maybe_unused]] const ssize_t ignored = write(fifo, late.data(), late.size());
    ::signal(SIGPIPE, previous);
    const std::string said = ReadAll(output[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(fifo);
    close(output[0]);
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

}  // namespace
