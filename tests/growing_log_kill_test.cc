// Filing a growing log on the real binary where only POSIX can set the case
// up: runs of --new killed with SIGKILL at random moments while the log
// grows, after which one run to its end leaves the zone files of one plain
// run; and a fifo as the log, which cannot be resumed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/testing/log_line.h"
#include "run_cartrix.h"

extern char** environ;

namespace cartrix::tests {
namespace {

using host::testing::LogLine;

// A long walk over several zones, short and long names, so that a run is
// killed in its reading, in its commits and in its checkpoints.
std::string LongWalk() {
  static constexpr std::string_view kZones[] = {"Qeynos", "Forest Ruins 4", "Antonica",
                                                "The Commonlands: Outpost"};
  std::string log;
  for (int i = 0; i < 400; ++i) {
    log += LogLine("You have entered " + std::string(kZones[i % 4]) + ".");
    log += LogLine("You say, \"BEGIN PATH\"");
    for (int j = 0; j < 25; ++j) {
      log += LogLine("Your location is " + std::to_string(i) + ".00, " + std::to_string(j) +
                     ".00, 3.00.  Your orientation is 1.00");
      if (j % 10 == 0) log += LogLine("You say, \"PLACE Mark " + std::to_string(j) + "\"");
    }
  }
  return log;
}

Entries FiledZones(const std::filesystem::path& folder) {
  Entries zones = ListEntries(folder);
  std::erase_if(zones, [](const auto& entry) {
    const std::string& name = entry.first;
    return name == "eq2log_Bob.txt" || name == "CARTRIXQ.TMP" || name == "CARTRIX.DAT" ||
           name == "CARTRIXR.TMP" || entry.second.empty();
  });
  return zones;
}

// Starts the binary in folder on the log, and kills it after the delay
// unless it ended before.
void RunAndKill(const std::filesystem::path& folder, std::chrono::microseconds delay) {
  const std::string program = TestedProgram();
  const std::string log = "eq2log_Bob.txt";
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("--new"),
                             const_cast<char*>(log.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  std::this_thread::sleep_for(delay);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
}

TEST(GrowingLogKillTest, RunsKilledAtRandomMomentsLeaveThePlainRunsZoneFiles) {
  if (!TestsPosixBuild()) GTEST_SKIP() << "POSIX only: the runs are killed with SIGKILL";
  const std::string log = LongWalk();
  ScratchFolder plain;
  WriteBytes(plain.run() / "eq2log_Bob.txt", log);
  ASSERT_EQ(RunCartrix(plain.run(), {"eq2log_Bob.txt"}).exitStatus, 0);

  ScratchFolder growing;
  std::mt19937 random(20121202);
  std::size_t size = 0;
  for (int round = 0; round < 40; ++round) {
    if (round % 4 == 0) {
      size = std::min(log.size(), size + random() % (log.size() / 6));
      WriteBytes(growing.run() / "eq2log_Bob.txt", std::string_view(log).substr(0, size));
    }
    RunAndKill(growing.run(), std::chrono::microseconds(random() % 40000));
  }
  WriteBytes(growing.run() / "eq2log_Bob.txt", log);
  const RunResult last = RunCartrix(growing.run(), {"--new", "eq2log_Bob.txt"});
  ASSERT_TRUE(last.exited) << DescribeEnd(last);
  EXPECT_EQ(last.exitStatus, 0) << Visible(last.out);
  const std::string wrong = CompareEntries(FiledZones(plain.run()), FiledZones(growing.run()));
  EXPECT_TRUE(wrong.empty()) << wrong;
}

TEST(GrowingLogKillTest, AFifoCannotBeResumed) {
  if (!TestsPosixBuild()) GTEST_SKIP() << "POSIX only: the log is a fifo";
  ScratchFolder scratch;
  ASSERT_EQ(::mkfifo((scratch.run() / "LOG.TXT").c_str(), 0600), 0);
  const RunResult result = RunCartrix(scratch.run(), {"--new", "log.txt"});
  ASSERT_TRUE(result.exited) << DescribeEnd(result);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out,
            "ERROR! Only a log file can be resumed, not a pipe, a fifo or a terminal.\r\n");
  // Nothing made beside it (the fifo itself is not read).
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.run())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"LOG.TXT"});
  std::filesystem::remove(scratch.run() / "LOG.TXT");
}

}  // namespace
}  // namespace cartrix::tests
