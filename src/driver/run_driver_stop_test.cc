// A whole run on the in-memory host that stops dead after any host call that
// changes a file, as a killed process does: the files it leaves hold whole
// records only. Each zone file is a start of what the whole run leaves in it;
// the staging file is a start of the records of one commit, never new
// records with an earlier zone's tail behind them. The log commits many
// times, by appending to new and to old files of short and long names and by
// renaming, with zones whose records take several blocks.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run_driver.h"
#include "host/testing/fake_platform.h"
#include "host/testing/log_line.h"

namespace cartrix::driver {
namespace {

using host::FakePlatform;
using host::testing::LogLine;
using Files = std::map<std::string, std::string>;

constexpr const char* kLog = "C:\\WORK\\LOG.TXT";
constexpr const char* kStaging = "C:\\WORK\\CARTRIXQ.TMP";

struct Visit {
  std::string zone;
  std::string oldFile;  // the zone's file before the run, "" when there is none
  std::string alias;    // the short alias of a long-named old file
  int locations;
};

// Short and long names, old and new files; the large visits take a few
// blocks of the channels, and a small append follows a large one, so that
// the staging file is written anew over a longer old content.
std::vector<Visit> Visits() {
  std::vector<Visit> visits;
  for (int round = 0; round < 4; ++round) {
    const std::string n = std::to_string(round);
    const int large = round % 2 == 0 ? 4000 : 3;
    visits.push_back({"Zone" + n, "", "", large});
    visits.push_back({"Old" + n, "C:\\WORK\\OLD" + n + ".TXT", "", 5});
    visits.push_back({"Forest Ruins " + n, "", "", round == 1 ? 4000 : 4});
    visits.push_back({"Sanctum Hall " + n, "C:\\WORK\\SANCTU~" + std::to_string(round + 1) + ".TXT",
                      "Sanctum Hall " + n + ".txt", round == 3 ? 4000 : 2});
    visits.push_back({"Inn" + n, "", "", 6});
  }
  return visits;
}

std::string TheLog(const std::vector<Visit>& visits) {
  std::string log;
  for (std::size_t v = 0; v < visits.size(); ++v) {
    log += LogLine("You have entered " + visits[v].zone + ".") + LogLine("You say, \"BEGIN PATH\"");
    for (int i = 0; i < visits[v].locations; ++i) {
      log += LogLine("Your location is " + std::to_string(v * 10000 + i) + ".00, " +
                     std::to_string(i % 97) + ".00, -" + std::to_string(v) +
                     ".00.  Your orientation is 87.10, your pitch is 0.00, and your roll is 0.00");
    }
    log += LogLine("You say, \"PLACE Gate " + std::to_string(v) + "\"");
  }
  return log;
}

Files FilesOf(const FakePlatform& fake) {
  Files files;
  for (const std::string& name : fake.FileNames()) files[name] = fake.Contents(name);
  return files;
}

TEST(StoppedRunTest, AfterAnyChangeEveryFileHoldsWholeRecords) {
  const std::vector<Visit> visits = Visits();
  FakePlatform fake;
  fake.environment = {"OS=Windows_NT"};
  fake.commandTail = " log.txt";
  fake.SetFile(kLog, TheLog(visits));
  for (std::size_t v = 0; v < visits.size(); ++v) {
    if (visits[v].oldFile.empty()) continue;
    fake.SetFile(visits[v].oldFile,
                 "P  9,  9,  " + std::to_string(v) + ", 128, 127, 129, 1, Old\r\n");
    if (!visits[v].alias.empty()) fake.shortPaths[visits[v].alias] = visits[v].oldFile;
  }
  const Files before = FilesOf(fake);
  fake.keepStates = true;
  ASSERT_EQ(RunCartrix(fake), 0) << fake.output;
  const Files after = FilesOf(fake);

  // What each commit moved through the staging file: the records a zone
  // file gained (each zone is visited once), and what the staging file
  // holds at the end.
  std::vector<std::string> commits;
  for (const auto& [name, bytes] : after) {
    if (name == kLog) continue;
    const auto old = before.find(name);
    const std::size_t kept = old == before.end() ? 0 : old->second.size();
    ASSERT_EQ(bytes.substr(0, kept), old == before.end() ? "" : old->second) << name;
    commits.push_back(bytes.substr(kept));
  }
  ASSERT_EQ(after.count(kStaging), 1u);
  // One new file for each new zone, beside the log and the staging file.
  ASSERT_EQ(after.size(), visits.size() + 2);
  ASSERT_GT(fake.states.size(), 2 * visits.size());

  const auto endsInRecord = [](const std::string& bytes) {
    return bytes.empty() || bytes.ends_with("\r\n");
  };
  for (std::size_t k = 0; k < fake.states.size(); ++k) {
    for (const auto& [name, bytes] : fake.states[k]) {
      const std::string where = "after change " + std::to_string(k + 1) + ", " + name;
      if (name == kLog) continue;
      if (name == kStaging) {
        bool startOfCommit = false;
        for (const std::string& commit : commits) {
          startOfCommit = startOfCommit || commit.starts_with(bytes);
        }
        EXPECT_TRUE(startOfCommit && endsInRecord(bytes))
            << where << " is no start of one commit's records:\n"
            << bytes.substr(0, 300);
        continue;
      }
      const auto whole = after.find(name);
      ASSERT_NE(whole, after.end()) << where << " is not left by the whole run";
      const auto old = before.find(name);
      const bool untouched = old != before.end() && old->second == bytes;
      EXPECT_TRUE(whole->second.starts_with(bytes) && (untouched || endsInRecord(bytes)))
          << where << " is no start of the whole run's file that ends in a record; it ends in:\n"
          << bytes.substr(bytes.size() > 200 ? bytes.size() - 200 : 0);
    }
  }
}

}  // namespace
}  // namespace cartrix::driver
