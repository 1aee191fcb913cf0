// The whole-program fuzz target: each input is a log, perhaps with files
// seeded into the maps folder first (fuzz_input.h); the tool runs on the real
// POSIX host in a fresh folder, and the oracle (whole_run_oracle.h) judges
// what it left. A broken promise is reported on standard error and aborts,
// which the fuzzer records as a finding; a failure that ends the run with its
// report is no finding. CARTRIX_FUZZ_REPEATABLE=1 reads every log in line,
// as a pipe is read, with no helper threads, and has the drive view list a
// folder again at every lookup, so that neither thread timing nor the clock
// steers the fuzzer; with a fixed CARTRIX_FUZZ_DIR the paths the tool sees
// stay the same too, and a run of a fixed seed with -use_cmp=0 (as .ci/run
// does it) explores the same inputs each time.
#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "driver/run_driver.h"
#include "fuzz_input.h"
#include "fuzz_platform.h"
#include "run_cartrix.h"
#include "whole_run_oracle.h"

namespace cartrix::fuzz {
namespace {

namespace fs = std::filesystem;

// The folder every input is run in: CARTRIX_FUZZ_DIR when set (a folder of
// its own, made when missing), else a fresh one in the system temp folder,
// removed at the end. Each input gets IN inside it, holding the log and the
// maps folder RUN, and IN goes after the run; nothing else may appear beside
// IN. The tool sees these paths whole, from the root.
class FuzzFolder {
 public:
  FuzzFolder() {
    if (const char* given = std::getenv("CARTRIX_FUZZ_DIR"); given != nullptr && *given != 0) {
      root_ = fs::absolute(given);
      fs::create_directories(root_);
    } else {
      std::string name = (fs::temp_directory_path() / "cartrix-fuzz-XXXXXX").string();
      if (::mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("cannot make a folder in the temp folder");
      }
      root_ = name;
      owned_ = true;
    }
    outer_ = root_ / "IN";
    run_ = outer_ / "RUN";
  }
  ~FuzzFolder() {
    std::error_code ignored;
    fs::remove_all(owned_ ? root_ : outer_, ignored);
  }

  // A fresh IN and RUN.
  void Renew() const {
    fs::remove_all(outer_);
    fs::create_directories(run_);
  }
  const fs::path& root() const { return root_; }
  const fs::path& outer() const { return outer_; }
  const fs::path& run() const { return run_; }

 private:
  fs::path root_;
  fs::path outer_;
  fs::path run_;
  bool owned_ = false;
};

// The open descriptors of the process, to see that a run closes all it opened.
int OpenDescriptors() {
  DIR* const listing = ::opendir("/proc/self/fd");
  if (listing == nullptr) return -1;
  int count = 0;
  while (::readdir(listing) != nullptr) ++count;
  ::closedir(listing);
  return count;
}

[[noreturn]] void Finding(std::string_view problems, std::string_view input) {
  std::fprintf(stderr, "\n== whole run: broken promises ==\n%.*s== input ==\n%s\n",
               static_cast<int>(problems.size()), problems.data(),
               tests::Visible(input.substr(0, 4000)).c_str());
  std::abort();
}

std::string RunOnce(const FuzzFolder& folder, std::string_view input, bool repeatable) {
  const FuzzInput split = SplitInput(input);
  folder.Renew();
  const fs::path logPath = folder.outer() / kLogName;
  tests::WriteBytes(logPath, split.log);
  for (const auto& [name, bytes] : split.seeded) tests::WriteBytes(folder.run() / name, bytes);

  const fs::path home = fs::current_path();
  const int descriptors = OpenDescriptors();
  RunOutcome outcome;
  fs::current_path(folder.run());
  try {
    FuzzPlatform platform(logPath.string(), repeatable, outcome.out);
    outcome.status = driver::RunCartrix(platform);
  } catch (const std::exception& error) {
    fs::current_path(home);
    return std::string("the run ended by an exception: ") + error.what() + "\n";
  }
  fs::current_path(home);
  std::string problems;
  if (OpenDescriptors() != descriptors) problems += "the run left a descriptor open\n";
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.root())) {
    if (entry.path() != folder.outer()) {
      problems +=
          "written two folders up: " + tests::Visible(entry.path().filename().string()) + "\n";
    }
  }
  outcome.outer = tests::ListEntries(folder.outer());
  return problems + CheckWholeRun(split.seeded, split.log, outcome);
}

}  // namespace
}  // namespace cartrix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool repeatable = [] {
    const char* const value = std::getenv("CARTRIX_FUZZ_REPEATABLE");
    return value != nullptr && std::string_view(value) == "1";
  }();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string problems;
  try {
    static const cartrix::fuzz::FuzzFolder folder;
    // The tool keeps a few descriptors for the whole process (the wake pipe
    // of its break signals): a first run, on an empty log, opens them before
    // any run's descriptors are counted. What it leaves is not judged; an
    // empty log is judged when it comes as an input.
    static const bool warmedUp = [] {
      cartrix::fuzz::RunOnce(folder, "", repeatable);
      return true;
    }();
    (void)warmedUp;
    problems = cartrix::fuzz::RunOnce(folder, input, repeatable);
  } catch (const std::exception& error) {
    problems = std::string("the harness failed: ") + error.what() + "\n";
  }
  if (!problems.empty()) cartrix::fuzz::Finding(problems, input);
  return 0;
}
