// The real binary killed with SIGKILL at many moments of a run that commits
// many times, by appending to new and old files of short and long names and
// by renaming: every file it leaves holds whole records, but for a write that
// the kernel was making at the kill, which may stop at a page boundary (see
// TornByTheKernel). Each zone file is a start of what an uninterrupted run
// leaves in it, and the staging file is a start of the records of one
// commit, never new records with an earlier zone's tail behind them. POSIX
// builds only: a kill of the Wine runner is no kill of the program it runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/testing/log_line.h"
#include "run_cartrix.h"
#include "sanitized_build.h"
#include "whole_records.h"

namespace cartrix::tests {
namespace {

namespace fs = std::filesystem;
using host::testing::LogLine;
using std::chrono::milliseconds;

constexpr std::string_view kLog = "eq2log_Bob.txt";
constexpr std::string_view kStaging = "CARTRIXQ.TMP";

// The zones in the order the log visits them, each once, and the zone files
// there are before the run. A short name, a short name with a file, a new
// long name (filed by renaming the staging file) and a long name with a file
// (reached through its alias) take turns; every seventh visit draws a long
// walk whose records take many blocks, the others a short one. A short
// append after a long one writes the staging file anew over a longer old
// content.
struct Maps {
  std::string log;
  Entries files;
};

Maps MakeMaps() {
  Maps maps;
  for (int v = 0; v < 48; ++v) {
    const std::string n = std::to_string(v);
    std::string zone;
    switch (v % 4) {
      case 0:
        zone = "Zone" + n;
        break;
      case 1:
        zone = "Old" + n;
        maps.files["OLD" + n + ".TXT"] = "P  9,  9,  " + n + ", 128, 127, 129, 1, Old\r\n";
        break;
      case 2:
        zone = "Forest Ruins " + n;
        break;
      default:
        zone = "Sanctum Hall " + n;
        maps.files[zone + ".txt"] = "L  9,  9,  " + n + ",  8,  8,  8,  0,  0,  0\r\n";
    }
    maps.log += LogLine("You have entered " + zone + ".") + LogLine("You say, \"BEGIN PATH\"");
    const int locations = v % 7 == 3 ? 8000 : v % 7 == 4 ? 3000 : 150 + 40 * (v % 5);
    for (int i = 0; i < locations; ++i) {
      maps.log +=
          LogLine("Your location is " + std::to_string(v * 100000 + i) + ".00, " +
                  std::to_string(i % 97) + ".00, -" + n +
                  ".00.  Your orientation is 87.10, your pitch is 0.00, and your roll is 0.00");
      if (i % 500 == 7)
        maps.log += LogLine("You say, \"PLACE Gate " + n + " " + std::to_string(i) + "\"");
    }
  }
  return maps;
}

// The files before a run: the log as a link to one copy of it (the tool only
// reads it), the zone files written anew.
void SetUpFolder(const fs::path& dir, const Maps& maps, const fs::path& log) {
  std::error_code error;
  fs::create_hard_link(log, dir / kLog, error);
  if (error) WriteBytes(dir / kLog, maps.log);
  MakeEntries(dir, maps.files);
}

// Linux hands a write to the page cache page by page and stops between two
// pages when the process is killed: a write of whole lines that is under way
// then leaves the file ending at a page boundary, inside a line. Nothing
// the program does before or after the write can change that; it is counted
// and shown, and allowed at such a boundary only, after whole records.
bool TornByTheKernel(std::string_view bytes) {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t lineEnd = bytes.rfind("\r\n");
  return bytes.size() % page == 0 &&
         WholeRecords(bytes.substr(0, lineEnd == std::string_view::npos ? 0 : lineEnd + 2));
}

// Everything wrong with what a killed run left, empty when nothing is; counts
// the files that a write under way at the kill left torn.
std::string CheckLeft(const Entries& left, const Maps& maps, const Entries& whole,
                      const std::vector<std::string>& commits, int* torn) {
  std::string problems;
  for (const auto& [name, bytes] : left) {
    if (name == kLog) continue;
    const auto tail = [&] {
      return Visible(bytes.substr(bytes.size() > 120 ? bytes.size() - 120 : 0));
    };
    if (!WholeRecords(bytes)) {
      if (TornByTheKernel(bytes)) {
        ++*torn;
      } else {
        problems += name + " (" + std::to_string(bytes.size()) +
                    " bytes) holds more than whole records; it ends in:\n" + tail() + "\n";
      }
    }
    if (name == kStaging) {
      if (std::none_of(commits.begin(), commits.end(),
                       [&](const std::string& commit) { return commit.starts_with(bytes); })) {
        problems +=
            "the staging file is no start of one commit's records; it ends in:\n" + tail() + "\n";
      }
      continue;
    }
    const auto full = whole.find(name);
    if (full == whole.end()) {
      problems += Visible(name) + " is not left by an uninterrupted run\n";
    } else if (!full->second.starts_with(bytes)) {
      problems += name + " is no start of what an uninterrupted run leaves in it\n";
    } else if (const auto old = maps.files.find(name);
               old != maps.files.end() && !bytes.starts_with(old->second)) {
      problems += name + " lost its old records\n";
    }
  }
  return problems;
}

TEST(KillTest, AKilledRunLeavesWholeRecordsInEveryFile) {
  if (!TestsPosixBuild()) GTEST_SKIP() << "a kill of the Wine runner does not kill cartrix.exe";
  const Maps maps = MakeMaps();

  // The uninterrupted run: what each file holds at the end, what each commit
  // moved (the records a zone file gained, and what the staging file keeps),
  // and how long a run takes.
  ScratchFolder logFolder;
  const fs::path log = logFolder.run() / kLog;
  WriteBytes(log, maps.log);
  // The shorter of two runs sets the kill moments: the first may find the
  // log out of the cache.
  Entries whole;
  milliseconds took = std::chrono::hours(1);
  for (int run = 0; run < 2; ++run) {
    ScratchFolder scratch;
    SetUpFolder(scratch.run(), maps, log);
    const auto start = std::chrono::steady_clock::now();
    const RunResult result =
        RunCartrix(scratch.run(), {std::string(kLog)}, std::chrono::seconds(120));
    took = std::min(
        took, std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start));
    ASSERT_TRUE(result.exited && result.exitStatus == 0 && result.out.empty())
        << DescribeEnd(result) << "\n"
        << Visible(result.out);
    whole = ListEntries(scratch.run());
    whole.erase(std::string(kLog));
  }
  std::vector<std::string> commits;
  for (const auto& [name, bytes] : whole) {
    const auto old = maps.files.find(name);
    const std::size_t kept = old == maps.files.end() ? 0 : old->second.size();
    commits.push_back(bytes.substr(kept));
  }
  ASSERT_EQ(whole.count(std::string(kStaging)), 1u);
  ASSERT_EQ(whole.size(), 48u + 1u) << "one file for each zone and the staging file";

  // Kills spread over the whole run, a few runs at a time.
  constexpr int kKills = kSanitizedBuild ? 24 : 150;
  std::atomic<int> next{0};
  std::atomic<int> killed{0};
  std::atomic<int> torn{0};
  std::mutex mutex;
  std::map<int, std::string> failures;  // kill moment in ms -> what was wrong
  const auto worker = [&] {
    for (int k; (k = next++) < kKills;) {
      const milliseconds at{1 + took.count() * k / kKills};
      std::string problems;
      try {
        ScratchFolder scratch;
        SetUpFolder(scratch.run(), maps, log);
        const RunResult result = RunCartrix(scratch.run(), {std::string(kLog)}, at);
        if (result.timedOut) ++killed;
        int tornHere = 0;
        problems = CheckLeft(ListEntries(scratch.run()), maps, whole, commits, &tornHere);
        torn += tornHere;
      } catch (const std::exception& error) {
        problems = std::string("the harness failed: ") + error.what() + "\n";
      }
      if (!problems.empty()) {
        const std::lock_guard<std::mutex> lock(mutex);
        failures[static_cast<int>(at.count())] += problems;
      }
    }
  };
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) workers.emplace_back(worker);
  for (std::thread& thread : workers) thread.join();

  for (const auto& [at, problems] : failures) {
    ADD_FAILURE() << "killed after " << at << " ms:\n" << problems;
  }
  // Most kills end the run on the way; a run that outlasts them all would
  // test nothing.
  EXPECT_GT(killed.load(), kKills / 3)
      << "of " << kKills << " runs of about " << took.count() << " ms each";
  RecordProperty("killed", killed.load());
  RecordProperty("tornByTheKernel", torn.load());
  std::printf(
      "%d of %d runs killed on the way; %d files torn at a page boundary by a write under "
      "way\n",
      killed.load(), kKills, torn.load());
}

}  // namespace
}  // namespace cartrix::tests
