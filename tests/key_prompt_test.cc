// The key prompt after a failure, seen through a real pseudo-terminal: at a
// terminal the run waits for one key before it ends, or until a shutdown
// signal comes; with either standard stream redirected there is no prompt and
// no wait.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "run_cartrix.h"

namespace {

constexpr std::string_view kPrompt = "Hit any key to return to system";

enum class Redirect { kNone, kInput, kOutput };

struct PtyRun {
  pid_t pid = -1;
  int master = -1;
  std::string output;

  // Reads what the terminal shows until it holds `wanted` or the time is up.
  bool ReadUntil(std::string_view wanted, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (output.find(wanted) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char bytes[256];
      const ssize_t got = read(master, bytes, sizeof bytes);
      if (got <= 0) return output.find(wanted) != std::string::npos;
      output.append(bytes, static_cast<std::size_t>(got));
    }
    return true;
  }

  // The exit status once the child has ended, or -1 while it runs.
  int PollStatus(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() >= deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  ~PtyRun() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
  }
};

// Starts the tool on a log that does not exist, in a fresh directory, with a
// pseudo-terminal as its console.
void StartOnMissingLog(PtyRun& run, Redirect redirect, const std::string& directory) {
  // Output processing off, so the bytes arrive as the tool wrote them.
  termios settings{};
  cfmakeraw(&settings);
  settings.c_lflag |= ECHO | ICANON | ISIG;
  run.pid = forkpty(&run.master, nullptr, &settings, nullptr);
  ASSERT_GE(run.pid, 0);
  if (run.pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(120);
    if (redirect == Redirect::kInput) {
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
    } else if (redirect == Redirect::kOutput) {
      const int file = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(file, 1);
    }
    execl(CARTRIX_BINARY, CARTRIX_BINARY, "nolog.txt", static_cast<char*>(nullptr));
    _exit(121);
  }
}

TEST(KeyPrompt, AtATerminalAFailureWaitsForOneKey) {
  if (!cartrix::tests::TestsPosixBuild()) GTEST_SKIP() << "POSIX only: a pseudo-terminal";
  const cartrix::tests::ScratchFolder folder;
  PtyRun run;
  StartOnMissingLog(run, Redirect::kNone, folder.run().string());
  ASSERT_TRUE(run.ReadUntil(kPrompt, std::chrono::seconds(20))) << run.output;
  // The report, an empty line, then the prompt.
  EXPECT_NE(run.output.find("File not found in line No line number in module CARTRIX  at address "),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("\r\n\r\nHit any key"), std::string::npos) << run.output;
  // Still waiting, until a key arrives; Ctrl-C counts as an ordinary key.
  EXPECT_EQ(run.PollStatus(std::chrono::milliseconds(300)), -1);
  ASSERT_EQ(write(run.master, "\x03", 1), 1);
  EXPECT_EQ(run.PollStatus(std::chrono::seconds(10)), 53);
}

TEST(KeyPrompt, AShutdownSignalEndsTheWaitWithTheStatusOfTheFailure) {
  if (!cartrix::tests::TestsPosixBuild()) GTEST_SKIP() << "POSIX only: a pseudo-terminal";
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    const cartrix::tests::ScratchFolder folder;
    PtyRun run;
    StartOnMissingLog(run, Redirect::kNone, folder.run().string());
    ASSERT_TRUE(run.ReadUntil(kPrompt, std::chrono::seconds(20))) << run.output;
    // The break key sent from elsewhere is swallowed, as at the keyboard.
    ASSERT_EQ(kill(run.pid, SIGINT), 0);
    EXPECT_EQ(run.PollStatus(std::chrono::milliseconds(300)), -1);
    ASSERT_EQ(kill(run.pid, signal), 0);
    EXPECT_EQ(run.PollStatus(std::chrono::seconds(5)), 53);
  }
}

TEST(KeyPrompt, WithAStreamRedirectedThereIsNoPromptAndNoWait) {
  if (!cartrix::tests::TestsPosixBuild()) GTEST_SKIP() << "POSIX only: a pseudo-terminal";
  for (Redirect redirect : {Redirect::kInput, Redirect::kOutput}) {
    const cartrix::tests::ScratchFolder folder;
    PtyRun run;
    StartOnMissingLog(run, redirect, folder.run().string());
    EXPECT_EQ(run.PollStatus(std::chrono::seconds(10)), 53);
    run.ReadUntil(kPrompt, std::chrono::milliseconds(100));
    EXPECT_EQ(run.output.find(kPrompt), std::string::npos) << run.output;
  }
}

}  // namespace
