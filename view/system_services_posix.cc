// The system services on POSIX systems: posix_spawn for the child and for
// xdg-open.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "system_services.h"

// Children here start through posix_spawn with the viewer's own environment. Start ties a child's
// standard output to a pipe, and PosixChild reads it on one thread that feeds OutputLines until
// the last write end closes. Wait reaps the child and then joins that thread, so it returns only
// after the last line has been handed on. The browser's opener gets no pipe, and a detached thread
// reaps it.
extern char** environ;

namespace cartrix::view {

namespace fs = std::filesystem;

namespace {

class PosixChild final : public ChildProcess {
 public:
  PosixChild(pid_t pid, int output, std::function<void(std::string_view)> onLine)
      : pid_(pid), reader_([output, onLine = std::move(onLine)] {
          OutputLines lines(onLine);
          std::array<char, 4096> block;
          for (;;) {
            const ssize_t got = read(output, block.data(), block.size());
            // A signal handler can interrupt the read, which is not the end of the output.
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            lines.Feed(std::string_view(block.data(), static_cast<std::size_t>(got)));
          }
          lines.Finish();
          close(output);
        }) {}

  // The reader ends when the pipe's last write end closes, so this blocks while a child still
  // holds it.
  ~PosixChild() override {
    if (reader_.joinable()) reader_.join();
  }

  bool Stop() override {
    // Once Wait has reaped the child, its pid may go to another process, so ended_ holds the
    // signal back.
    if (!ended_) kill(pid_, SIGTERM);
    return true;
  }

  int Wait() override {
    if (!ended_) {
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      // A child ended by SIGTERM, signal 15, gives 143; a later Wait answers from status_ without
      // reaping again.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      ended_ = true;
    }
    if (reader_.joinable()) reader_.join();
    return status_;
  }

 private:
  pid_t pid_;
  std::thread reader_;
  std::atomic<bool> ended_{false};
  int status_ = 0;
};

}  // namespace

fs::path ProgramFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self.parent_path();
}

std::unique_ptr<ChildProcess> ChildProcess::Start(const fs::path& program,
                                                  const std::vector<std::string>& args,
                                                  std::function<void(std::string_view)> onLine,
                                                  std::string& error) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The copy on descriptor 1 lacks the close-on-exec flag, so it outlives the exec while the
  // pipe's own descriptors close.
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  std::vector<std::string> words{program.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers reach into words, which must not grow or move from here until the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Were this write end left open, the reader would never see the end of the output and Wait would
  // hang.
  close(pipeEnds[1]);
  if (failed != 0) {
    close(pipeEnds[0]);
    error = std::strerror(failed);
    return nullptr;
  }
  return std::make_unique<PosixChild>(pid, pipeEnds[0], std::move(onLine));
}

void OpenInBrowser(const std::string& url) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = "xdg-open";
  std::string address = url;
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  // Spawned before the signals are blocked, because a child inherits the mask.
  if (posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, environ) == 0) {
    // The one thread the viewer does not join: xdg-open may stay as long as
    // the browser it started, and the wait touches nothing the end destroys.
    // It takes no signal, which would end the viewer once none is caught.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  posix_spawn_file_actions_destroy(&actions);
}

void IgnoreStopSignals() {
  // Blocked, they stay pending until the process ends.
  sigset_t stops;
  sigemptyset(&stops);
  for (const int stop : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, stop);
  // The mask holds for the calling thread alone; a thread that leaves these signals unblocked
  // would still receive them.
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}

}  // namespace cartrix::view
