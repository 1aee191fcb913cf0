// Runs the real cartrix binary (or another program) as a child process in a
// scratch folder, and reads, writes and compares the files it leaves there.
// Shared by the golden and the robustness tests, and by those of cartrix-svg.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cartrix::tests {

// A fresh folder under the system temp folder holding one run folder, RUN;
// safe to make from several threads at once.
// The outer folder is the sentinel: after a run it must hold RUN and nothing
// else. Both names are upper-case 8.3 names, so the tool's short-name view of
// them never depends on what other programs put beside them. Removed on
// destruction unless CARTRIX_KEEP_TEST_DIRS is set in the environment.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& outer() const { return outer_; }
  const std::filesystem::path& run() const { return run_; }

 private:
  std::filesystem::path outer_;
  std::filesystem::path run_;
};

// How a child run ended and what it wrote.
struct RunResult {
  bool timedOut = false;
  bool exited = false;
  int exitStatus = -1;  // valid when exited
  int signal = 0;       // the signal that ended it, when it did not exit
  std::string out;      // standard output
  std::string err;      // standard error
};

// The program a run starts: the build's own binary, or CARTRIX_TEST_RUNNER
// from the environment when it is set, a program that runs another build in
// its place with the same arguments (cartrix.exe under Wine).
const std::string& TestedProgram();
// Whether the build's own binary is under test. The cases that only POSIX
// can set up (permissions, signals, fifos, a pty) skip themselves otherwise.
bool TestsPosixBuild();

// Runs binary with the given arguments, the working directory workDir,
// standard input from /dev/null and both output streams captured. A run that
// outlasts the timeout is killed and reported as timed out.
RunResult RunProgram(const std::string& binary, const std::filesystem::path& workDir,
                     const std::vector<std::string>& args,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20));

// RunProgram with the program under test.
RunResult RunCartrix(const std::filesystem::path& workDir, const std::vector<std::string>& args,
                     std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The state letter of a process from /proc ('S' while it waits, 'Z' once it
// has ended); '?' when there is none.
char ProcessState(int pid);

// A child run that goes on while the test acts on its files: started as
// RunProgram starts it, signalled, and waited for. One that is still running
// when the object goes is killed.
class BackgroundRun {
 public:
  BackgroundRun(const std::string& binary, const std::filesystem::path& workDir,
                const std::vector<std::string>& args);
  ~BackgroundRun();
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  int pid() const { return pid_; }
  void Signal(int signal);
  // Standard output so far, taking what the child wrote without waiting.
  const std::string& OutputSoFar();
  // Collects both streams until the child ends or the timeout is over (it is
  // then killed), and tells how it ended.
  RunResult Finish(std::chrono::milliseconds timeout = std::chrono::seconds(20));

 private:
  // Takes what the streams hold, waiting for them up to waitMs (0: not at all).
  void Collect(int waitMs);

  int pid_ = -1;
  int streams_[2] = {-1, -1};
  RunResult result_;
};

// "exit status 5", "killed by signal 11" or "timed out".
std::string DescribeEnd(const RunResult& result);

// The entries of a folder, recursively: relative path -> bytes for a file,
// and "path/" -> "" for a folder.
using Entries = std::map<std::string, std::string>;
Entries ListEntries(const std::filesystem::path& dir);
// Creates the files and folders of entries inside dir.
void MakeEntries(const std::filesystem::path& dir, const Entries& entries);

void WriteBytes(const std::filesystem::path& file, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& file);

// Bytes made readable: CR as \r, LF as \n followed by a real line break,
// NUL and other control or high bytes as \xNN, the backslash as \\.
std::string Visible(std::string_view bytes);

// Empty when equal; otherwise where the first difference lies and both texts
// (around that place when they are long) in Visible form.
std::string DescribeMismatch(std::string_view expected, std::string_view actual);

// Empty when equal; otherwise every missing, extra or differing entry.
std::string CompareEntries(const Entries& expected, const Entries& actual);

// The failure report's address is not fixed: MaskAddresses replaces each
// " at address " followed by four hex digits, ":", four hex digits and CR LF
// with the same text holding kAddressMask, so that expected outputs can hold
// the mask and everything else is compared byte for byte.
inline constexpr std::string_view kAddressMask = "####:####";
std::string MaskAddresses(std::string_view out);

}  // namespace cartrix::tests
