// Child-process runs of the cartrix binary and the folder and byte helpers
// around them.
#include "run_cartrix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace cartrix::tests {

namespace fs = std::filesystem;

namespace {

// Eight characters: "CX" and six upper-case hex digits.
std::string OuterName(std::mt19937_64& random) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string name = "CX";
  // The generator yields the full 64-bit range, which 16 divides evenly, so each digit is equally
  // likely.
  for (int i = 0; i < 6; ++i) name += kHex[random() % 16];
  return name;
}

// Takes the reason from errno, so it must directly follow the call that set it; anything in
// between may replace the value.
void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Makes every folder below root writable again, so that it can be removed.
void MakeWritable(const fs::path& root) {
  std::error_code ignored;
  // The iterator below does not yield root itself, and could not list it without the read right,
  // so root comes first.
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(root, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored)) {
      // This has to happen before the increment, which is what descends into the folder and needs
      // its rights.
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
}

// A variable that is set but empty counts as unset and gives the fallback.
std::string FromEnvironment(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

const std::string& TestedProgram() {
  // Read once, at the first call: later changes to the environment have no effect, and the
  // returned reference stays valid.
  static const std::string program = FromEnvironment("CARTRIX_TEST_RUNNER", CARTRIX_BINARY);
  return program;
}

bool TestsPosixBuild() { return TestedProgram() == CARTRIX_BINARY; }

ScratchFolder::ScratchFolder() {
  static std::mutex mutex;
  static std::mt19937_64 random(std::random_device{}() ^ static_cast<unsigned>(getpid()));
  // The generator is shared by all threads and is not thread-safe itself, so names are drawn under
  // the lock.
  const std::lock_guard<std::mutex> lock(mutex);
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0;; ++attempt) {
    fs::path candidate = base / OuterName(random);
    // mkdir tests and claims the name in one step, so two processes that draw the same name cannot
    // both get the folder.
    if (mkdir(candidate.c_str(), 0755) == 0) {
      outer_ = candidate;
      break;
    }
    // Only a name already taken is tried again. Attempts 0 to 99 may collide; a collision at
    // attempt 100, or another error at any attempt, throws.
    Check(errno == EEXIST && attempt < 100, "cannot make a scratch folder in " + base.string());
  }
  run_ = outer_ / "RUN";
  Check(mkdir(run_.c_str(), 0755) == 0, "cannot make " + run_.string());
}

ScratchFolder::~ScratchFolder() {
  if (std::getenv("CARTRIX_KEEP_TEST_DIRS") != nullptr) return;
  MakeWritable(outer_);
  // Errors are dropped because a destructor must not throw.
  std::error_code ignored;
  fs::remove_all(outer_, ignored);
}

RunResult RunCartrix(const fs::path& workDir, const std::vector<std::string>& args,
                     std::chrono::milliseconds timeout) {
  return RunProgram(TestedProgram(), workDir, args, timeout);
}

RunResult RunProgram(const std::string& binary, const fs::path& workDir,
                     const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
  // The temporary lives until Finish has returned or thrown, so its destructor still kills and
  // reaps the child when Finish throws.
  return BackgroundRun(binary, workDir, args).Finish(timeout);
}

char ProcessState(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The program name stands in parentheses and may itself hold blanks and parentheses, so the last
  // one counts: in "42 (a) b) S 1" the state is the S two places after the second ")". A process
  // that is gone gives an empty text and so '?'.
  const std::size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

BackgroundRun::BackgroundRun(const std::string& binary, const fs::path& workDir,
                             const std::vector<std::string>& args) {
  // Everything the child needs is prepared before the fork, so that the child
  // only calls async-signal-safe functions until it executes the binary.
  const std::string dir = workDir.string();
  std::vector<std::string> words;
  words.push_back(binary);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into words, which must be complete by now: growing it later could move the
  // strings and leave argv dangling.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int outPipe[2];
  int errPipe[2];
  // Close-on-exec keeps these ends out of children started by other threads; a write end held
  // there would delay the end of file here. The copies dup2 makes in the child do not carry the
  // flag.
  Check(pipe2(outPipe, O_CLOEXEC) == 0, "pipe");
  Check(pipe2(errPipe, O_CLOEXEC) == 0, "pipe");

  const pid_t pid = fork();
  Check(pid >= 0, "fork");
  if (pid == 0) {
    // The child cannot throw to the test, so a failed setup shows as exit status 126 and a failed
    // execv as 127. _exit leaves out the exit handlers and stdio buffers copied from the parent.
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devNull < 0 || dup2(devNull, 0) < 0) _exit(126);
    if (dup2(outPipe[1], 1) < 0 || dup2(errPipe[1], 2) < 0) _exit(126);
    // No PATH search takes place, and a relative binary path is resolved after the chdir, so
    // against workDir.
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent has to give up its write ends, or its reads would never see the end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  pid_ = pid;
  streams_[0] = outPipe[0];
  streams_[1] = errPipe[0];
}

BackgroundRun::~BackgroundRun() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  for (int& fd : streams_) {
    if (fd >= 0) close(fd);
  }
}

void BackgroundRun::Signal(int signal) {
  // After Finish pid_ is -1, and kill with -1 would signal every process the user may reach, hence
  // the test.
  if (pid_ > 0) kill(pid_, signal);
}

const std::string& BackgroundRun::OutputSoFar() {
  Collect(0);
  return result_.out;
}

// With waitMs 0 it loops until nothing more is ready or both streams have ended; with a positive
// waitMs it returns after one round of reads.
void BackgroundRun::Collect(int waitMs) {
  pollfd fds[2] = {{streams_[0], POLLIN, 0}, {streams_[1], POLLIN, 0}};
  std::string* sinks[2] = {&result_.out, &result_.err};
  for (;;) {
    if (streams_[0] < 0 && streams_[1] < 0) return;
    const int ready = poll(fds, 2, waitMs);
    if (ready < 0 && errno == EINTR) continue;
    Check(ready >= 0, "poll");
    if (ready == 0) return;
    for (int i = 0; i < 2; ++i) {
      // poll skips a negative descriptor and sets its revents to 0, so a stream that has ended
      // needs no other handling.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        // Both copies are cleared: the one in fds so that poll skips it, the member so that Finish
        // sees the end and nobody closes it twice.
        fds[i].fd = streams_[i] = -1;
      }
    }
    if (waitMs > 0) return;  // the caller looks at the clock and calls again
  }
}

RunResult BackgroundRun::Finish(std::chrono::milliseconds timeout) {
  // A steady clock, so that setting the system time neither shortens nor stretches the timeout.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while ((streams_[0] >= 0 || streams_[1] >= 0) && !result_.timedOut) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result_.timedOut = true;
      break;
    }
    // Here left is at least 1, so Collect never runs in its drain mode. The cap of one second
    // keeps a long timeout within int, and the loop simply calls again.
    Collect(static_cast<int>(std::min<long long>(left.count(), 1000)));
  }

  // The child may close its output and still go on: wait for its end up to
  // the same deadline, then kill it.
  int status = 0;
  for (;;) {
    if (result_.timedOut) {
      kill(pid_, SIGKILL);
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    // WNOHANG gives 0 while the child is still running, which leads on to the clock and a sleep of
    // one millisecond.
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (done < 0 && errno == EINTR) continue;
    Check(done >= 0, "waitpid");
    if (std::chrono::steady_clock::now() >= deadline) {
      result_.timedOut = true;
      // Back to the top, where the branch for a timed-out run kills and reaps the child.
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The child is reaped and its number may be given to another process, so Signal and the
  // destructor must not use it again.
  pid_ = -1;
  // Streams are still open here after a timeout; what they hold by now is not read.
  for (int& fd : streams_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  if (WIFEXITED(status)) {
    result_.exited = true;
    result_.exitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result_.signal = WTERMSIG(status);
  }
  return result_;
}

std::string DescribeEnd(const RunResult& result) {
  // Comes first because a run killed at its timeout also has a signal set, 9, which would
  // otherwise be reported.
  if (result.timedOut) return "timed out";
  if (result.exited) return "exit status " + std::to_string(result.exitStatus);
  return "killed by signal " + std::to_string(result.signal);
}

Entries ListEntries(const fs::path& dir) {
  Entries entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    if (entry.is_directory()) {
      entries[name + "/"] = "";
    } else {
      entries[name] = ReadBytes(entry.path());
    }
  }
  return entries;
}

void MakeEntries(const fs::path& dir, const Entries& entries) {
  // The map is sorted, so "A/" comes before "A/x" and the folder exists when its file is written.
  // WriteBytes makes no folders: a file whose folder is neither listed nor there already throws.
  for (const auto& [name, bytes] : entries) {
    if (!name.empty() && name.back() == '/') {
      fs::create_directories(dir / name.substr(0, name.size() - 1));
    } else {
      WriteBytes(dir / name, bytes);
    }
  }
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!stream) throw std::runtime_error("cannot write " + file.string());
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw std::runtime_error("cannot read " + file.string());
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

std::string Visible(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    // char may be signed; without the cast a byte such as 0xE9 would be negative and print
    // wrongly.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\r') {
      shown += "\\r";
    } else if (byte == '\n') {
      shown += "\\n\n";
    } else if (byte == '\\') {
      shown += "\\\\";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      shown += hex;
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string DescribeMismatch(std::string_view expected, std::string_view actual) {
  if (expected == actual) return "";
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(expected.begin(), expected.begin() + at, '\n'));
  std::ostringstream text;
  text << "first difference at byte " << at << " (line " << line << "); expected "
       << expected.size() << " bytes, got " << actual.size() << " bytes\n";
  constexpr std::size_t kWhole = 3000;
  constexpr std::size_t kAround = 400;
  auto excerpt = [&](std::string_view bytes) {
    if (bytes.size() <= kWhole) return Visible(bytes);
    // For a difference at byte 1000 this shows bytes 600 to 1399. The start never lies past the
    // end of either text, since at is at most the shorter length.
    const std::size_t from = at > kAround ? at - kAround : 0;
    return "[from byte " + std::to_string(from) + "] " + Visible(bytes.substr(from, 2 * kAround));
  };
  text << "--- expected:\n" << excerpt(expected) << "\n--- actual:\n" << excerpt(actual) << "\n---";
  return text.str();
}

std::string CompareEntries(const Entries& expected, const Entries& actual) {
  std::ostringstream text;
  for (const auto& [name, bytes] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) {
      text << "missing: \"" << Visible(name) << "\"\n";
    } else if (const std::string mismatch = DescribeMismatch(bytes, found->second);
               !mismatch.empty()) {
      text << "differs: \"" << Visible(name) << "\": " << mismatch << "\n";
    }
  }
  // The first pass covers missing and differing entries; this one finds names that only the actual
  // side has.
  for (const auto& [name, bytes] : actual) {
    if (expected.count(name) == 0) {
      text << "extra: \"" << Visible(name) << "\" holding:\n" << Visible(bytes) << "\n";
    }
  }
  return text.str();
}

std::string MaskAddresses(std::string_view out) {
  static constexpr std::string_view kLead = " at address ";
  auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  std::string masked(out);
  for (std::size_t at = masked.find(kLead); at != std::string::npos;
       at = masked.find(kLead, at + 1)) {
    const std::size_t address = at + kLead.size();
    // Room for the address and CR LF is needed; later matches would have even less, so the search
    // can end.
    if (address + kAddressMask.size() + 2 > masked.size()) break;
    bool shaped =
        masked.compare(address + kAddressMask.size(), 2, "\r\n") == 0 && masked[address + 4] == ':';
    for (std::size_t i = 0; shaped && i < kAddressMask.size(); ++i) {
      if (i != 4) shaped = isHex(masked[address + i]);
    }
    // The mask is as long as the address, so nothing after it moves. " at address 12AB:00F0"
    // before CR LF is masked; lower-case digits are left alone.
    if (shaped) masked.replace(address, kAddressMask.size(), kAddressMask);
  }
  return masked;
}

}  // namespace cartrix::tests
