// Seeded robustness test: thousands of generated logs, realistic lines mixed
// with hostile bytes and odd zone names, each run by the real cartrix binary in
// its own scratch folder. Every run must end in an orderly way (exit status 0,
// the refused-rename status 1, or a failure number with its exact report),
// never by a signal, a hang or a sanitizer finding; it must write nothing
// beside its folder; and every file it leaves must hold whole map records.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/testing/log_line.h"
#include "output_check.h"
#include "run_cartrix.h"
#include "sanitized_build.h"
#include "whole_records.h"

namespace cartrix::tests {
namespace {

using host::testing::LogLinePrefix;

constexpr std::uint64_t kSeed = 0x5EEDC0DE20121202ULL;
constexpr std::string_view kLog = "eq2log_Bob.txt";

// The number of logs, and a limit on the wall time after which no further log
// is started: CARTRIX_ROBUSTNESS_RUNS and CARTRIX_ROBUSTNESS_SECONDS override
// them. Sanitizer builds start every child far more slowly, so they run fewer.
// CARTRIX_ROBUSTNESS_ONLY runs the one log of that number, to look into a
// failure (with CARTRIX_KEEP_TEST_DIRS its folder stays).
int RunCount() {
  if (const char* runs = std::getenv("CARTRIX_ROBUSTNESS_RUNS")) return std::atoi(runs);
  return kSanitizedBuild ? 1500 : 3000;
}

std::chrono::seconds TimeLimit() {
  if (const char* seconds = std::getenv("CARTRIX_ROBUSTNESS_SECONDS")) {
    return std::chrono::seconds(std::atoi(seconds));
  }
  return std::chrono::seconds(150);
}

// splitmix64: the same numbers on every platform and standard library, so a
// log number always gives the same log.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
  bool Percent(int chance) { return Below(100) < static_cast<std::size_t>(chance); }
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[Below(N)];
  }

 private:
  std::uint64_t state_;
};

// --- Log generation ----------------------------------------------------------

// clang-format off
const std::array<std::string_view, 60> kZones = {
    "Qeynos", "qeynos", "QEYNOS", "Antonica", "antonica", "Forest Ruins 4", "forest ruins 4",
    "FOREST RUINS 4", "The Commonlands: Outpost", "Stormwind' Guild Hall", "a house", "Keep 2",
    "Unknown0", "unknown0", "", ".", "..", "...", "/", "\\", "../x", "..\\x", "a/b",
    "/abs/evil", "C:", "C:x", "D:x", ":", "C:\\x", "St. Ann", "A+B", "a.b", "a.b.c", "x.txt",
    "ninechars", "cartrixq", "cartrixq.tmp", "CARTRIXQ.TMP", "two  blanks", " lead", "trail ",
    "*", "?", "a\"b", "Caf\xE9", "\xFF\xFE\x80", "Zone", "RUN", "Sanctum: Lost Halls",
    "Sanctum_ Lost Halls", "Pillars of Flame.", "Pillars of Flame", "Who? What* <Where>|",
    "Aux.Keep", "con", "COM1.Harbor Lights", "D:Keep of the Lost", "Hall \x1B[31m Red",
    "Tab\tName", "Del\x7F"};
// clang-format on

const std::array<std::string_view, 10> kNoise = {
    "You hit a gnoll for 42 points of crushing damage.",
    "YOU hit a wolf for a critical of 150 crushing damage.",
    "Somebody shouts, \"LFG\"",
    "You say to the group, \"BEGIN PATH\"",
    "You tell someone, \"END \"",
    "\\aPC -1 Name:Name\\/a tells you, \"PLACE here\"",
    "You have entered",
    "Your location is",
    "A gnoll tries to bite YOU, but misses!",
    "You say,",
};

// clang-format off
const std::array<std::string_view, 18> kColourWords = {
    "255", "0", "300", "-1", "2.9", "-0.5", "1E10", "&HFF", "&HFFFF", "abc", "",
    "2147483647", "-2147483649", "1.5%", "12%", "9e999", "  ", "1,2"};
// clang-format on

// clang-format off
const std::array<std::string_view, 20> kNumbers = {
    "0.00", "-0.49", "2.50", "-2.50", "1,234.56", "-1,234.56", "99999.99", "1E4000",
    "123456789012345678901234", "abc", "", "&HFFFF", "1.5%", "32767.99", "-32768.50",
    "0.49999999999999994", "7", "1e-400", "  12 . 5 ", "9007199254740993.0000001"};
// clang-format on

std::string RandomBytes(Random& random, std::size_t length) {
  static constexpr std::string_view kChars =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,:;/\\'\"-_~+*?";
  std::string bytes;
  for (std::size_t i = 0; i < length; ++i) {
    if (random.Percent(3)) {
      bytes += static_cast<char>(0x80 + random.Below(128));
    } else {
      bytes += kChars[random.Below(kChars.size())];
    }
  }
  return bytes;
}

std::string ZoneName(Random& random) {
  std::string zone;
  switch (random.Below(10)) {
    case 0:
      zone = RandomBytes(random, 1 + random.Below(14));
      break;
    case 1:
      zone = std::string(1 + random.Below(300), static_cast<char>('a' + random.Below(26)));
      break;
    default:
      zone = std::string(random.Pick(kZones));
  }
  // Blanks around the name, as real logs hold them now and then.
  if (random.Percent(20)) zone.insert(0, 1 + random.Below(2), ' ');
  if (random.Percent(10)) zone.append(1 + random.Below(2), ' ');
  return zone;
}

// The notices that the game writes in the zone sentence inside a zone.
std::string AreaNotice(Random& random) {
  static constexpr std::array<std::string_view, 4> kNotices = {
      "an area where you may not summon a mount.",
      "an area where levitation effects do not function.", "an Arena (PvP) area.", "an area "};
  return LogLinePrefix() + "You have entered " + (random.Percent(30) ? " " : "") +
         std::string(random.Pick(kNotices));
}

// A tame log keeps the shape of every location report and leaves out the
// lines that end a run at once, so that its runs reach the zone commits; a
// hostile one does not.
struct Style {
  bool hostile;
};

std::string Number(Random& random, Style style) {
  if (style.hostile && random.Percent(30)) return std::string(random.Pick(kNumbers));
  // Texts that round to -1, the height of the water line.
  static constexpr std::array<std::string_view, 4> kMinusOne = {"-1.00", "-0.60", "-1.49", "-0.51"};
  if (random.Percent(15)) return std::string(random.Pick(kMinusOne));
  const long long whole = static_cast<long long>(random.Below(20000)) - 10000;
  std::string text = std::to_string(whole) + "." + std::to_string(random.Below(10)) +
                     std::to_string(random.Below(10));
  return text;
}

std::string LocationLine(Random& random, Style style) {
  const int broken = style.hostile ? 5 : 0;
  std::string line = LogLinePrefix() + "Your location is ";
  line += Number(random, style);
  line += random.Percent(broken) ? " " : ", ";
  line += Number(random, style);
  line += random.Percent(broken) ? "," : ", ";
  line += Number(random, style);
  const std::size_t ending = style.hostile ? random.Below(10) : 1 + random.Below(19);
  switch (ending) {
    case 0:
      break;  // no closing period at all
    case 1:
      line += ".";
      break;
    default:
      line += ".  Your orientation is 12.34, your pitch is 0.00, and your roll is 0.00";
  }
  return line;
}

std::string Command(Random& random, Style style) {
  std::string command;
  switch (random.Below(6)) {
    case 0:
    case 1:
      command = random.Percent(50) ? "BEGIN OUTLINE" : "BEGIN PATH";
      if (random.Percent(10)) command = random.Percent(50) ? "BEGIN  OUTLINE" : "BEGIN outline";
      if (random.Percent(10)) command = "BEGIN " + RandomBytes(random, random.Below(8));
      if (random.Percent(40)) {
        command += random.Percent(80) ? " COLOR" : " color";
        for (std::size_t words = random.Below(5); words > 0; --words) {
          command += ' ';
          command += style.hostile ? std::string(random.Pick(kColourWords))
                                   : std::to_string(random.Below(400));
        }
      }
      break;
    case 2:
      command = "END " + std::string(random.Percent(50) ? "OUTLINE" : "");
      break;
    default:
      command = "PLACE ";
      command += random.Percent(20) ? std::string("Zone to ") : std::string();
      command += RandomBytes(random, random.Below(20));
  }
  return command;
}

std::string SayLine(Random& random, Style style) {
  const std::string lead = random.Percent(50) ? "You say,\"" : "You say, \"";
  std::string line = LogLinePrefix() + lead + Command(random, style);
  if (!style.hostile || random.Percent(90)) line += "\"";
  return line;
}

// A line whose marker stands at its very end.
std::string BareMarkerLine(Random& random) {
  static constexpr std::array<std::string_view, 8> kBare = {"You say, \"BEGIN ",
                                                            "You say,\"BEGIN ",
                                                            "You say, \"PLACE ",
                                                            "You say,\"PLACE ",
                                                            "You say, \"BEGIN PATH COLOR ",
                                                            "You have entered ",
                                                            "Your location is ",
                                                            "You say, \"END "};
  return LogLinePrefix() + std::string(random.Pick(kBare));
}

// A line near the longest a log line may be.
std::string LongLine(Random& random) {
  static constexpr std::array<std::size_t, 6> kLengths = {32000, 32765, 32766, 32767, 32768, 40000};
  const std::size_t length = random.Pick(kLengths);
  std::string line;
  switch (random.Below(3)) {
    case 0:
      line = LogLinePrefix() + "You say, \"PLACE ";
      break;
    case 1:
      line = LogLinePrefix() + "You have entered ";
      break;
    default:
      line = LogLinePrefix() + "Somebody shouts, \"";
  }
  line.resize(std::max(length, line.size()), 'w');
  line.back() = '.';
  return line;
}

std::string Line(Random& random, Style style) {
  const std::size_t kind = random.Below(100);
  std::string line;
  if (kind < 35) {
    line = LocationLine(random, style);
  } else if (kind < 60) {
    line = SayLine(random, style);
  } else if (kind < 67) {
    line = LogLinePrefix() + "You have entered " + ZoneName(random) +
           (!style.hostile || random.Percent(95) ? "." : "");
  } else if (kind < 70) {
    line = AreaNotice(random);
  } else if (kind < 73 && style.hostile) {
    line = BareMarkerLine(random);
  } else if (kind < 93) {
    line = LogLinePrefix() + std::string(random.Pick(kNoise));
  } else {
    line = RandomBytes(random, random.Below(60));  // a continuation line without prefix
  }
  // Hostile bytes at random places; a tame log gets none that split a line.
  while (random.Percent(8)) {
    static constexpr std::array<char, 6> kHostile = {'\0', '\t', '\x7F', '\xFF', '\r', '\n'};
    const char byte = kHostile[random.Below(style.hostile ? 6 : 4)];
    line.insert(line.begin() + static_cast<std::ptrdiff_t>(random.Below(line.size() + 1)), byte);
  }
  return line;
}

std::string GenerateLog(std::uint64_t number) {
  Random random(kSeed ^ (number * 0xD1B54A32D192ED03ULL));
  std::string log;
  const std::size_t lines = random.Below(random.Percent(10) ? 400 : 60);
  const Style style{random.Percent(60)};
  const bool withLongLine = random.Percent(3);
  const bool withEndMark = random.Percent(3);
  for (std::size_t i = 0; i < lines; ++i) {
    if (withLongLine && i == lines / 2) {
      log += LongLine(random);
    } else {
      log += Line(random, style);
    }
    if (withEndMark && i == lines / 2) log += '\x1A';
    switch (random.Below(20)) {
      case 0:
        log += '\n';
        break;
      case 1:
        log += '\r';
        break;
      case 2:
        if (i + 1 == lines) break;  // the last line without a line end
        [[fallthrough]];
      default:
        log += "\r\n";
    }
  }
  return log;
}

// --- Checks ------------------------------------------------------------------

// Whether a file name can be held on every system: no byte that Windows
// refuses or that drives a terminal, and no blank or period at the end of
// the name before its extension.
bool PortableFileName(std::string_view name) {
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
    if (std::string_view(":<>\"|?*\\").find(c) != std::string_view::npos) return false;
  }
  const std::size_t dot = name.rfind('.');
  const std::string_view stem = name.substr(0, dot == std::string_view::npos ? name.size() : dot);
  return !stem.empty() && stem.back() != ' ' && stem.back() != '.' && name.front() != ' ';
}

// Everything wrong with one run, empty when nothing is.
std::string CheckRun(const ScratchFolder& scratch, const std::string& log,
                     const RunResult& result) {
  std::ostringstream problems;
  if (!result.exited) {
    problems << "the run did not end by itself: " << DescribeEnd(result) << "\n";
  } else if (const std::string wrong = CheckOutput(result.exitStatus, result.out); !wrong.empty()) {
    problems << DescribeEnd(result) << ": " << wrong << "; output:\n"
             << Visible(result.out) << "\n";
  }
  if (!result.err.empty()) {
    const bool sanitizer = result.err.find("Sanitizer") != std::string::npos ||
                           result.err.find("runtime error") != std::string::npos;
    problems << (sanitizer ? "sanitizer finding" : "standard error not empty") << ":\n"
             << result.err.substr(0, 4000) << "\n";
  }
  for (const auto& [name, bytes] : ListEntries(scratch.outer())) {
    if (!name.starts_with("RUN/"))
      problems << "written beside the run folder: " << Visible(name) << "\n";
  }
  for (const auto& [name, bytes] : ListEntries(scratch.run())) {
    if (name == kLog) {
      if (bytes != log) problems << "the log was changed\n";
    } else if (name.ends_with("/")) {
      problems << "a folder was made: " << Visible(name) << "\n";
    } else if (!PortableFileName(name)) {
      problems << "a file name that not every system can hold: " << Visible(name) << "\n";
    } else if (!WholeRecords(bytes)) {
      problems << "not whole records in \"" << Visible(name) << "\":\n"
               << Visible(bytes.substr(0, 2000)) << "\n";
    }
  }
  return problems.str();
}

// Checks the generated logs numbered from first to end (not included), four
// at a time, while keepGoing says so; gives how many were checked and, by log
// number, the problems of those whose check found any, with the log's head.
struct PoolResult {
  int done = 0;
  std::map<int, std::string> failures;
};
template <typename KeepGoing, typename Check>
PoolResult CheckLogsInPool(int first, int end, KeepGoing keepGoing, Check check) {
  std::atomic<int> next{first};
  std::atomic<int> done{0};
  std::mutex mutex;
  PoolResult result;
  auto worker = [&] {
    for (;;) {
      const int number = next++;
      if (number >= end || !keepGoing()) return;
      const std::string log = GenerateLog(static_cast<std::uint64_t>(number));
      std::string problems;
      try {
        problems = check(number, log);
      } catch (const std::exception& error) {
        problems = std::string("the harness failed: ") + error.what() + "\n";
      }
      ++done;
      if (!problems.empty()) {
        const std::lock_guard<std::mutex> lock(mutex);
        result.failures[number] = problems + "log (" + std::to_string(log.size()) +
                                  " bytes):\n" + Visible(log.substr(0, 3000));
      }
    }
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back(worker);
  for (std::thread& thread : pool) thread.join();
  result.done = done.load();
  return result;
}

TEST(RobustnessTest, GeneratedLogsEndInAnOrderlyWay) {
  const auto limit = TimeLimit();
  const auto start = std::chrono::steady_clock::now();
  const char* only = std::getenv("CARTRIX_ROBUSTNESS_ONLY");
  const int first = only != nullptr ? std::atoi(only) : 0;
  const int runs = only != nullptr ? first + 1 : RunCount();
  const auto [done, failures] = CheckLogsInPool(
      first, runs, [&] { return std::chrono::steady_clock::now() - start <= limit; },
      [](int, const std::string& log) {
        ScratchFolder scratch;
        WriteBytes(scratch.run() / kLog, log);
        const RunResult result = RunCartrix(scratch.run(), {std::string(kLog)});
        return CheckRun(scratch, log, result);
      });

  std::cout << "[ robustness ] seed " << std::hex << kSeed << std::dec << ": " << done << " of "
            << runs - first << " logs run\n";
  if (done < runs - first) {
    std::cout << "[ robustness ] stopped after the time limit of " << limit.count() << " s\n";
  }
  EXPECT_GT(done, 0);
  int shown = 0;
  for (const auto& [number, problems] : failures) {
    if (++shown > 5) break;
    ADD_FAILURE() << "seed " << std::hex << kSeed << std::dec << ", log number " << number << ":\n"
                  << problems;
  }
  EXPECT_EQ(failures.size(), 0u) << "logs that failed the checks, seed " << std::hex << kSeed;
}


// --- Filing a growing log -----------------------------------------------------

// The zone files of a folder that hold something: every file but the log,
// the staging file and the resume files.
Entries FiledZones(const ScratchFolder& scratch) {
  Entries zones = ListEntries(scratch.run());
  std::erase_if(zones, [](const auto& entry) {
    const std::string& name = entry.first;
    return name == kLog || name == "CARTRIXQ.TMP" || name == "CARTRIX.DAT" ||
           name == "CARTRIXR.TMP" || name == "CARTRIX.JSN" || name == "CARTRIXS.TMP" ||
           entry.second.empty();
  });
  return zones;
}

int GrowingLogCount() {
  if (const char* logs = std::getenv("CARTRIX_GROWING_LOGS")) return std::atoi(logs);
  // Under another build's runner (cartrix.exe under Wine) every start costs
  // far more; a few logs still show that the modes agree there.
  if (!TestsPosixBuild()) return 12;
  return kSanitizedBuild ? 120 : 300;
}

// The log ending with a whole line: a CR LF right after an LF belongs to the
// line, which would wait for its end for ever.
std::string EndedLog(std::string log) {
  if (!log.ends_with("\r\n") || log.ends_with("\n\r\n")) log += ".\r\n";
  return log;
}

// Where the log is cut as it grows: at random places, once right between a
// CR and its LF, and at its end.
std::vector<std::size_t> GrowthCuts(Random& random, const std::string& log) {
  std::vector<std::size_t> cuts;
  for (std::size_t n = 1 + random.Below(4); n > 0; --n) cuts.push_back(random.Below(log.size()));
  if (const std::size_t cr = log.find("\r\n", random.Below(log.size())); cr != std::string::npos) {
    cuts.push_back(cr + 1);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.push_back(log.size());
  return cuts;
}

// Everything wrong with filing one log as it grew, empty when nothing is.
std::string CheckGrowingLog(Random& random, std::string log) {
  log = EndedLog(std::move(log));
  std::ostringstream problems;
  ScratchFolder plain;
  WriteBytes(plain.run() / kLog, log);
  const RunResult whole = RunCartrix(plain.run(), {std::string(kLog)});
  if (!whole.exited) return "the plain run did not end: " + DescribeEnd(whole) + "\n";

  const std::vector<std::size_t> cuts = GrowthCuts(random, log);
  ScratchFolder growing;
  RunResult last;
  for (const std::size_t cut : cuts) {
    WriteBytes(growing.run() / kLog, std::string_view(log).substr(0, cut));
    last = RunCartrix(growing.run(), {"--new", std::string(kLog)});
    if (!last.exited) {
      problems << "--new at " << cut << " did not end: " << DescribeEnd(last) << "\n";
      return problems.str();
    }
  }
  const Entries filed = FiledZones(growing);
  if (whole.exitStatus == 0) {
    if (last.exitStatus != 0) {
      problems << "the last --new run ended with " << DescribeEnd(last) << ":\n"
               << Visible(last.out) << "\n";
    }
    if (const std::string wrong = CompareEntries(FiledZones(plain), filed); !wrong.empty()) {
      problems << "the zone files differ from the plain run's, cut at";
      for (const std::size_t cut : cuts) problems << ' ' << cut;
      problems << ":\n" << wrong << "\n";
    }
  }
  // Run again on the log as it is: the same end, and nothing filed anew. A
  // plain run whose last commit, of an empty staging file, was a rename that
  // the host refused, ends well with --new: it makes no empty zone file.
  int status = whole.exitStatus;
  const Entries plainFiles = ListEntries(plain.run());
  if (const auto staging = plainFiles.find("CARTRIXQ.TMP");
      status == 1 && staging != plainFiles.end() && staging->second.empty()) {
    status = 0;
  }
  const RunResult again = RunCartrix(growing.run(), {"--new", std::string(kLog)});
  if (!again.exited || again.exitStatus != status) {
    problems << "--new again on the same log: " << DescribeEnd(again) << ", the plain run: "
             << DescribeEnd(whole) << "\n" << Visible(again.out) << "\nthe last --new run: "
             << DescribeEnd(last) << "\n" << Visible(last.out) << "\n";
  }
  if (const std::string wrong = CompareEntries(filed, FiledZones(growing)); !wrong.empty()) {
    problems << "--new again changed zone files:\n" << wrong << "\n";
  }
  if (!again.err.empty() || !last.err.empty()) {
    problems << "standard error:\n" << last.err.substr(0, 2000) << again.err.substr(0, 2000);
  }
  return problems.str();
}

// Checks generated logs, four at a time, and fails with the problems of the
// first three whose check found any.
void CheckGeneratedLogs(int logs, std::uint64_t salt, std::string (*check)(Random&, std::string)) {
  const std::map<int, std::string> failures =
      CheckLogsInPool(0, logs, [] { return true; }, [&](int number, const std::string& log) {
        Random random(kSeed ^ salt ^ (static_cast<std::uint64_t>(number) << 20));
        return check(random, log);
      }).failures;
  int shown = 0;
  for (const auto& [number, problems] : failures) {
    if (++shown > 3) break;
    ADD_FAILURE() << "log number " << number << ":\n" << problems;
  }
  EXPECT_EQ(failures.size(), 0u) << "of " << logs << " logs";
}

// For logs of the generator's shapes, filing them with --new after each of
// several growths, cut anywhere (inside a line, between CR and LF), leaves the
// same zone files as one plain run over the whole log; a --new run on a log
// that did not grow files nothing; where the plain run fails, --new fails the
// same way.
TEST(RobustnessTest, GrowingLogsFiledWithNewGiveThePlainRunsZoneFiles) {
  CheckGeneratedLogs(GrowingLogCount(), 0x6E6577ULL, CheckGrowingLog);
}

// A follow run on the log as it stands, stopped by SIGTERM once it has
// caught up (its live status is there and it waits for the log to grow); its
// end, or a problem.
RunResult FollowUntilCaughtUp(const ScratchFolder& folder) {
  std::filesystem::remove(folder.run() / "CARTRIX.JSN");
  BackgroundRun run(TestedProgram(), folder.run(), {"--follow", std::string(kLog)});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    const char state = ProcessState(run.pid());
    if (state == 'Z' || std::chrono::steady_clock::now() > deadline) break;  // ended, or hangs
    if (state == 'S' && std::filesystem::exists(folder.run() / "CARTRIX.JSN")) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  run.Signal(SIGTERM);
  return run.Finish();
}

// Everything wrong with following one log as it grew, empty when nothing is:
// a follow run after each growth, stopped once it has caught up, leaves the
// zone files of one plain run over the whole log. Logs whose plain run fails
// only have to end orderly.
std::string CheckFollowedLog(Random& random, std::string log) {
  log = EndedLog(std::move(log));
  ScratchFolder plain;
  WriteBytes(plain.run() / kLog, log);
  const RunResult whole = RunCartrix(plain.run(), {std::string(kLog)});
  if (!whole.exited) return "the plain run did not end: " + DescribeEnd(whole) + "\n";
  std::ostringstream problems;
  ScratchFolder growing;
  for (const std::size_t cut : GrowthCuts(random, log)) {
    WriteBytes(growing.run() / kLog, std::string_view(log).substr(0, cut));
    const RunResult run = FollowUntilCaughtUp(growing);
    if (!run.exited || (whole.exitStatus == 0 && run.exitStatus != 0)) {
      problems << "--follow at " << cut << " ended with " << DescribeEnd(run) << ":\n"
               << Visible(run.out) << "\n";
      return problems.str();
    }
  }
  if (whole.exitStatus == 0) {
    if (const std::string wrong = CompareEntries(FiledZones(plain), FiledZones(growing));
        !wrong.empty()) {
      problems << "the zone files differ from the plain run's:\n" << wrong << "\n";
    }
  }
  return problems.str();
}

TEST(RobustnessTest, GrowingLogsFollowedGiveThePlainRunsZoneFiles) {
  if (!TestsPosixBuild()) GTEST_SKIP() << "POSIX only: a stop signal ends each follow run";
  CheckGeneratedLogs(std::max(1, GrowingLogCount() / 3), 0x666F6C6CULL, CheckFollowedLog);
}
}  // namespace
}  // namespace cartrix::tests
