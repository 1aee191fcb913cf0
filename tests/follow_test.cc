// Following a log while the game writes it: a writer appends a drawing line
// by line across two zones while `cartrix --follow` runs. The records reach
// their zone file at the zone change, the staging file holds the pending
// ones, the live status shows each location as it comes, a line without its
// line end waits, a second run in the folder is refused, and the run ends
// with status 0 when it is stopped (SIGINT) or the log is deleted or replaced,
// leaving the zone files that one plain run over the final log makes; a
// failure that ends it leaves the live status saying so too.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/testing/log_line.h"
#include "run_cartrix.h"

namespace cartrix::tests {
namespace {

namespace fs = std::filesystem;
using host::testing::kLogLineTime;
using host::testing::LogLine;
using std::chrono::milliseconds;

const std::string kStatus = "CARTRIX.JSN";
const std::string kStoppedLine = "Stopped following; every whole line of the log is filed.\r\n";
const std::string kGoneLine = "The log is gone or replaced; every whole line of it is filed.\r\n";

// A log line of the game at the given time.
std::string Line(int time, const std::string& text) { return LogLine(text, kLogLineTime + time); }

std::string Location(int time, const std::string& numbers, const std::string& heading) {
  return Line(time, "Your location is " + numbers + ".  Your orientation is " + heading +
                        ", your pitch is 0.00, and your roll is 0.00");
}

// The live status's last location as the file writes it.
std::string LastLocation(const std::string& point, int time, const std::string& heading) {
  return "{\"point\":[" + point + "],\"time\":" + std::to_string(kLogLineTime + time) +
         ",\"heading\":" + heading + "}]}\r\n";
}

void Append(const fs::path& file, std::string_view bytes) {
  std::ofstream stream(file, std::ios::binary | std::ios::app);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  stream.flush();
}

// The file's bytes, "" while it is not there.
std::string BytesOf(const fs::path& file) {
  try {
    return ReadBytes(file);
  } catch (const std::runtime_error&) {
    return "";
  }
}

// Waits up to ten seconds for the condition.
bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return condition();
}

// The number after "sequence": in a status text; 0 when there is none.
long Sequence(const std::string& status) {
  const std::size_t at = status.find("\"sequence\":");
  return at == std::string::npos ? 0 : std::stol(status.substr(at + 11));
}

// Every zone file of a folder: its entries without the log, the staging file
// and the files of the resuming modes.
Entries ZoneFiles(const fs::path& folder) {
  Entries entries = ListEntries(folder);
  std::erase_if(entries, [](const auto& entry) { return entry.first.starts_with("CARTRIX"); });
  return entries;
}

enum class Ending { kInterrupt, kLogDeleted, kLogReplaced };

struct FollowCase {
  const char* name;
  Ending ending;
};

class FollowTest : public testing::TestWithParam<FollowCase> {};

TEST_P(FollowTest, FilesTheDrawingAsItIsWrittenAndEndsAsOnePlainRun) {
  const FollowCase& c = GetParam();
  if (c.ending == Ending::kInterrupt && !TestsPosixBuild()) {
    GTEST_SKIP() << "POSIX only: a stop signal (the Windows stop events are unit tests)";
  }
  const ScratchFolder scratch;
  const fs::path log = scratch.outer() / "LOG.TXT";
  const fs::path maps = scratch.run();
  const fs::path status = maps / kStatus;
  const fs::path staging = maps / "CARTRIXQ.TMP";
  const fs::path harbor = maps / "Qeynos Harbor.txt";
  std::string written = Line(0, "You have entered Qeynos Harbor.") +
                        Line(1, "You say, \"BEGIN OUTLINE COLOR 0 0 255\"");
  WriteBytes(log, written);
  BackgroundRun run(TestedProgram(), maps, {"--follow", "../Log.txt"});
  long sequence = 0;
  const auto add = [&](const std::string& bytes) {
    written += bytes;
    Append(log, bytes);
  };
  // Appends bytes, then waits until the live status ends with `last` and has
  // a higher sequence number than before.
  const auto write = [&](const std::string& bytes, const std::string& last) {
    add(bytes);
    const bool seen = WaitFor([&] {
      const std::string now = BytesOf(status);
      return now.ends_with(last) && Sequence(now) > sequence;
    });
    sequence = Sequence(BytesOf(status));
    return seen;
  };
  ASSERT_TRUE(WaitFor([&] { return BytesOf(status).find("\"zone\":\"Qeynos Harbor\"") !=
                                   std::string::npos; }))
      << BytesOf(status) << run.OutputSoFar();
  sequence = Sequence(BytesOf(status));
  EXPECT_GE(sequence, 1);

  // An outline in the harbour: every location shows at once, and the
  // staging file holds the segments so far.
  const std::string blue = ",  0,  0,  255\r\n";
  const char* const numbers[] = {"812.00, -19.00, 42.00", "846.00, -19.00, 42.00",
                                 "846.00, -18.00, 88.00", "812.00, -18.00, 89.00",
                                 "812.00, -19.00, 42.00"};
  const char* const points[] = {"812,42,-19", "846,42,-19", "846,88,-18", "812,89,-18",
                                "812,42,-19"};
  const char* const segments[] = {"", "L  812,  42, -19,  846,  42, -19",
                                  "L  846,  42, -19,  846,  88, -18",
                                  "L  846,  88, -18,  812,  89, -18",
                                  "L  812,  89, -18,  812,  42, -19"};
  std::string outline;
  for (int i = 0; i < 5; ++i) {
    const std::string heading = std::to_string(10 * i) + ".50";
    ASSERT_TRUE(write(Location(2 + i, numbers[i], heading),
                      LastLocation(points[i], 2 + i, heading)))
        << BytesOf(status);
    if (i > 0) outline += segments[i] + blue;
    EXPECT_EQ(BytesOf(staging), outline);
    std::this_thread::sleep_for(milliseconds(100));
  }
  EXPECT_TRUE(BytesOf(status).starts_with("{\"format\":1,\"sequence\":" +
                                          std::to_string(sequence) +
                                          ",\"following\":true,\"log\":\"../Log.txt\","))
      << BytesOf(status);
  EXPECT_NE(BytesOf(status).find("\"drawing\":\"outline\",\"colour\":[0,0,255]"),
            std::string::npos);
  EXPECT_NE(BytesOf(status).find("\"zoneFile\":\"Qeynos Harbor.txt\",\"staging\":\"CARTRIXQ.TMP\","
                                 "\"stagingBytes\":" + std::to_string(outline.size()) + ","),
            std::string::npos)
      << BytesOf(status);
  // Another run in the folder meanwhile is refused and changes nothing.
  const RunResult second = RunCartrix(maps, {"../log.txt"});
  EXPECT_EQ(DescribeEnd(second), "exit status 70") << second.out;
  add(Line(7, "You say, \"PLACE Harbor Bank\"") + Line(8, "You say, \"END OUTLINE\""));
  const std::string label = "P  812,  42, -19, 128, 127, 129, 1, Harbor Bank\r\n";

  // Into Antonica: the harbour's records reach their file at the zone line.
  ASSERT_TRUE(write(Line(9, "You have entered Antonica.") +
                        Location(10, "100.00, 5.00, 200.00", "1.00"),
                    LastLocation("100,200,5", 10, "1.00")));
  EXPECT_EQ(BytesOf(harbor), outline + label);
  EXPECT_EQ(BytesOf(staging), "");
  EXPECT_NE(BytesOf(status).find("\"zone\":\"Antonica\",\"zoneFile\":\"ANTONICA.TXT\""),
            std::string::npos)
      << BytesOf(status);
  const std::string orange = ",  240,  160,  0\r\n";
  ASSERT_TRUE(write(Line(11, "You say, \"BEGIN PATH\"") +
                        Location(12, "100.00, 5.00, 200.00", "2.00") +
                        Location(13, "110.00, 5.00, 210.00", "3.00"),
                    LastLocation("110,210,5", 13, "3.00")));
  EXPECT_EQ(BytesOf(staging), "L  100,  200,  5,  110,  210,  5" + orange);

  // A line without its line end waits for the rest of it.
  const std::string last = Location(14, "120.00, 6.00, 220.00", "4.00");
  const std::string before = BytesOf(status);
  add(last.substr(0, 40));
  std::this_thread::sleep_for(milliseconds(800));
  EXPECT_EQ(BytesOf(status), before);
  ASSERT_TRUE(write(last.substr(40), LastLocation("120,220,6", 14, "4.00")));
  EXPECT_EQ(BytesOf(staging), "L  100,  200,  5,  110,  210,  5" + orange +
                                  "L  110,  210,  5,  120,  220,  6" + orange);
  ASSERT_EQ(BytesOf(log), written);

  // The end: the pending records are filed, one line says so, status 0.
  if (c.ending == Ending::kInterrupt) {
    run.Signal(SIGINT);
  } else if (c.ending == Ending::kLogDeleted) {
    fs::remove(log);
  } else {
    // A copy of the same bytes put in its place is another log.
    WriteBytes(scratch.outer() / "COPY.TXT", written);
    fs::rename(scratch.outer() / "COPY.TXT", log);
  }
  const RunResult result = run.Finish();
  EXPECT_EQ(DescribeEnd(result), "exit status 0") << Visible(result.out);
  EXPECT_EQ(result.out, c.ending == Ending::kInterrupt ? kStoppedLine : kGoneLine);
  EXPECT_TRUE(BytesOf(status).find("\"following\":false") != std::string::npos)
      << BytesOf(status);
  EXPECT_GT(Sequence(BytesOf(status)), sequence);

  // One plain run over the final log makes the same zone files.
  const ScratchFolder plain;
  WriteBytes(plain.outer() / "LOG.TXT", written);
  const RunResult once = RunCartrix(plain.run(), {"../log.txt"});
  ASSERT_EQ(DescribeEnd(once), "exit status 0") << once.out;
  const Entries expected = ZoneFiles(plain.run());
  EXPECT_EQ(expected.size(), 2u);
  EXPECT_EQ(CompareEntries(expected, ZoneFiles(maps)), "");
}

INSTANTIATE_TEST_SUITE_P(Endings, FollowTest,
                         testing::Values(FollowCase{"StoppedBySigint", Ending::kInterrupt},
                                         FollowCase{"LogDeleted", Ending::kLogDeleted},
                                         FollowCase{"LogReplaced", Ending::kLogReplaced}),
                         [](const testing::TestParamInfo<FollowCase>& info) {
                           return info.param.name;
                         });

// While a run follows, other programs (a viewer, the player in Explorer)
// make, rename and remove zone files in the maps folder: each commit files
// its records where the folder stands at that commit.
TEST(FollowFolderChanges, EachCommitSeesWhatOthersDidBeforeIt) {
  const ScratchFolder scratch;
  const fs::path log = scratch.outer() / "LOG.TXT";
  const fs::path maps = scratch.run();
  const fs::path status = maps / kStatus;
  const std::string a = "1.00, 2.00, 3.00", b = "4.00, 5.00, 6.00", c = "-5.00, 0.00, 7.00";
  const std::string pathAB = "L  1,  3,  2,  4,  6,  5,  240,  160,  0\r\n";
  const std::string outlineBC = "L  4,  6,  5, -5,  7,  0,  0,  0,  0\r\n";
  const std::string old = "P  9,  9,  9, 128, 127, 129, 1, Old\r\n";
  int time = 0;
  const auto drawing = [&](const std::string& zone, const std::string& kind, const std::string& from,
                           const std::string& to) {
    std::string lines = Line(time, "You have entered " + zone + ".");
    lines += Line(time + 1, "You say, \"BEGIN " + kind + "\"");
    lines += Location(time + 2, from, "1.00") + Location(time + 3, to, "1.00");
    time += 4;
    return lines;
  };
  // Appends a zone's drawing and waits until the file holds what the commit
  // at its zone line filed, and the drawing's last location is shown.
  const auto next = [&](const std::string& bytes, const std::string& file,
                        const std::string& filed, const std::string& last) {
    Append(log, bytes);
    return WaitFor([&] {
      return BytesOf(maps / file) == filed &&
             BytesOf(status).ends_with(LastLocation(last, time - 1, "1.00"));
    });
  };
  WriteBytes(log, drawing("Forest Ruins 4", "PATH", a, b));
  BackgroundRun run(TestedProgram(), maps, {"--follow", "../log.txt"});
  ASSERT_TRUE(WaitFor([&] { return BytesOf(status).ends_with(LastLocation("4,6,5", 3, "1.00")); }))
      << BytesOf(status) << run.OutputSoFar();
  ASSERT_TRUE(next(drawing("Qeynos", "OUTLINE", b, c), "Forest Ruins 4.txt", pathAB, "-5,7,0"))
      << BytesOf(status) << run.OutputSoFar();
  // Renamed away, and a file made that a zone of the log will have.
  fs::rename(maps / "Forest Ruins 4.txt", maps / "Forest Ruins 4 old.txt");
  WriteBytes(maps / "Zeta Ruins.txt", old);
  ASSERT_TRUE(next(drawing("Forest Ruins 4", "PATH", a, b), "QEYNOS.TXT", outlineBC, "4,6,5"))
      << BytesOf(status) << run.OutputSoFar();
  fs::remove(maps / "QEYNOS.TXT");
  ASSERT_TRUE(next(drawing("Zeta Ruins", "PATH", a, b), "Forest Ruins 4.txt", pathAB, "4,6,5"))
      << BytesOf(status) << run.OutputSoFar();
  ASSERT_TRUE(next(drawing("Qeynos", "OUTLINE", b, c), "Zeta Ruins.txt", old + pathAB, "-5,7,0"))
      << BytesOf(status) << run.OutputSoFar();
  fs::remove(log);
  const RunResult result = run.Finish();
  EXPECT_EQ(DescribeEnd(result), "exit status 0") << Visible(result.out);
  EXPECT_EQ(result.out, kGoneLine);
  const Entries expected = {{"Forest Ruins 4 old.txt", pathAB},
                            {"Forest Ruins 4.txt", pathAB},
                            {"Zeta Ruins.txt", old + pathAB},
                            {"QEYNOS.TXT", outlineBC}};
  EXPECT_EQ(CompareEntries(expected, ZoneFiles(maps)), "");
}

// A failure that ends following (here the zone's name cannot be a file name,
// found as its records are filed at the next zone line) ends the run with its
// report, and the live status says that the run no longer follows.
TEST(FollowFailure, LeavesTheStatusSayingItNoLongerFollows) {
  const ScratchFolder scratch;
  const fs::path log = scratch.outer() / "LOG.TXT";
  const fs::path maps = scratch.run();
  const fs::path status = maps / kStatus;
  WriteBytes(log, Line(0, "You have entered Ruins/Keep.") + Line(1, "You say, \"BEGIN PATH\"") +
                      Location(2, "1.00, 2.00, 3.00", "1.00") +
                      Location(3, "4.00, 5.00, 6.00", "2.00"));
  BackgroundRun run(TestedProgram(), maps, {"--follow", "../log.txt"});
  ASSERT_TRUE(WaitFor([&] { return BytesOf(status).ends_with(LastLocation("4,6,5", 3, "2.00")); }))
      << BytesOf(status) << run.OutputSoFar();
  const std::string shown = BytesOf(status);
  EXPECT_NE(shown.find("\"following\":true"), std::string::npos) << shown;
  Append(log, Line(4, "You have entered Antonica."));
  const RunResult result = run.Finish();
  EXPECT_EQ(DescribeEnd(result), "exit status 64") << Visible(result.out);
  EXPECT_TRUE(result.out.starts_with("\r\nBad file name in line No line number in module CARTRIX  "
                                     "at address "))
      << Visible(result.out);
  EXPECT_EQ(result.out.find("\r\n", 2), result.out.size() - 2) << Visible(result.out);
  const std::string last = BytesOf(status);
  EXPECT_NE(last.find(",\"following\":false,"), std::string::npos) << last;
  EXPECT_GT(Sequence(last), Sequence(shown));
}

}  // namespace
}  // namespace cartrix::tests
