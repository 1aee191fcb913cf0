// Runs over a log that the helpers read ahead while it changes under them: it
// shrinks, grows or is replaced, a read fails in the middle, or a read takes
// so long that the player breaks the run. Whatever the reads returned, the
// run's output, files and status are those of a plain run, read in line on
// one thread, over exactly the bytes the reads returned and ending the same
// way (the same failed read, the same break).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/run_driver.h"
#include "host/testing/fake_platform.h"

namespace cartrix::driver {
namespace {

using host::FakePlatform;
using host::FileHandle;
using host::HostError;

constexpr const char* kLog = "C:\\WORK\\LOG.TXT";

// A log of many read-ahead blocks: zones, drawings, labels and plenty of
// plain lines between them.
std::string Log(int visits, std::string_view zone) {
  std::string log;
  for (int visit = 0; visit < visits; ++visit) {
    log += "(1)[T] You have entered " + std::string(zone) + std::to_string(visit % 3) + ".\r\n";
    log += "(1)[T] You say, \"BEGIN OUTLINE COLOR 1 2 " + std::to_string(visit % 256) + "\"\r\n";
    for (int step = 0; step < 40; ++step) {
      log += "(1)[T] Your location is " + std::to_string(visit) + "." + std::to_string(step) +
             ", -" + std::to_string(step) + ".5, 7.25.  Your orientation is 12\r\n";
      for (int noise = 0; noise < 30; ++noise) {
        log += "(1)[T] You hit a gnoll sentry for 42 points of crushing damage.\r\n";
      }
    }
    log += "(1)[T] You say, \"PLACE Camp " + std::to_string(visit) + "\"\r\n";
    log += "(1)[T] You say, \"END OUTLINE\"\r\n";
  }
  return log;
}

// How the log changes while it is read.
enum class Change { kShrinks, kGrows, kIsReplaced, kReadFails, kReadTakesLong };

struct ChangeCase {
  const char* name;
  Change change;
  std::size_t at;  // the place in the log whose first read sets the change off
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

// A fake host that knows the log's handle, so that its reads can be its own
// while every other file is the fake's.
class LogHost : public FakePlatform {
 public:
  HostError Open(std::string_view dosName, host::Access access, FileHandle* handle) override {
    const HostError error = FakePlatform::Open(dosName, access, handle);
    if (error == HostError::kNone && dosName == kLog) log_ = *handle;
    return error;
  }

 protected:
  bool IsLog(FileHandle handle) const { return log_ && *log_ == handle; }

 private:
  std::optional<FileHandle> log_;
};

// The log read on any thread: every read of it goes through here, sets off
// the change, and is noted with what it returned.
class ChangingLog : public LogHost {
 public:
  ChangingLog(const ChangeCase& c, std::string log) : case_(c), bytes_(std::move(log)) {}

  bool MayReadOnAnyThread(FileHandle handle) override { return IsLog(handle); }

  HostError ReadAt(FileHandle handle, std::uint64_t offset, char* bytes, std::size_t count,
                   std::size_t* got) override {
    if (!IsLog(handle)) return FakePlatform::ReadAt(handle, offset, bytes, count, got);
    *got = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    if (offset >= case_.at && !changed_) {
      changed_ = true;
      switch (case_.change) {
        case Change::kShrinks:
          bytes_.resize(case_.at - 1000);  // inside a line, well before this read
          break;
        case Change::kIsReplaced:
          bytes_ = Log(40, "Other Zone ");  // longer, and different at every block
          break;
        case Change::kReadTakesLong:
          held_ = offset;
          isHeld_ = true;
          lock.unlock();
          while (!released_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          lock.lock();
          break;
        case Change::kGrows:
        case Change::kReadFails:
          break;
      }
    }
    if (case_.change == Change::kReadFails && offset >= case_.at) {
      reads_.push_back({offset, std::nullopt});
      return HostError::kIoError;
    }
    if (offset < bytes_.size()) {
      *got = std::min<std::size_t>(count, bytes_.size() - offset);
      std::memcpy(bytes, bytes_.data() + offset, *got);
    }
    reads_.push_back({offset, std::string(bytes, *got)});
    // The game writes on once the reading has met the end.
    if (case_.change == Change::kGrows && *got < count && !grown_) {
      grown_ = true;
      bytes_ += Log(2, "Later ");
    }
    return HostError::kNone;
  }

  // The player's break, pressed once the held read has kept the reader
  // waiting for a while.
  int TakeBreakEvent() override {
    if (case_.change != Change::kReadTakesLong || !isHeld_ || pressed_) return 0;
    const auto now = std::chrono::steady_clock::now();
    if (heldSince_ == std::chrono::steady_clock::time_point{}) heldSince_ = now;
    if (now < heldSince_ + std::chrono::milliseconds(200)) return 0;
    pressed_ = true;
    released_ = true;
    return SIGINT;
  }

  // The bytes the run read, in the order it took them: the reads chained
  // from the start, each at the end of the one before, the last read of a
  // place counting (the reader reads a place again after the helpers, once
  // they are done); up to the held read, or to a refused or empty one.
  struct Taken {
    std::string bytes;
    bool refused = false;
  };
  Taken TakenBytes() {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::map<std::uint64_t, std::optional<std::string>> last;
    for (const auto& [offset, bytes] : reads_) last[offset] = bytes;
    Taken taken;
    for (std::uint64_t at = 0;;) {
      if (held_ && at == *held_) return taken;
      const auto read = last.find(at);
      if (read == last.end()) return taken;
      if (!read->second) {
        taken.refused = true;
        return taken;
      }
      if (read->second->empty()) return taken;
      taken.bytes += *read->second;
      at += read->second->size();
    }
  }

 private:
  const ChangeCase case_;
  std::mutex mutex_;
  std::string bytes_;
  bool changed_ = false;
  bool grown_ = false;
  std::vector<std::pair<std::uint64_t, std::optional<std::string>>> reads_;
  std::optional<std::uint64_t> held_;
  std::atomic<bool> isHeld_ = false;
  std::atomic<bool> released_ = false;
  bool pressed_ = false;
  std::chrono::steady_clock::time_point heldSince_{};
};

// The same log read in line, one read at a time, with the same end: the read
// after the last byte is refused, or ends by a break, where the first run's
// did.
class PlainLog : public LogHost {
 public:
  PlainLog(std::string bytes, std::optional<int> signal, bool refused)
      : bytes_(std::move(bytes)), signal_(signal), refused_(refused) {}

  HostError Read(FileHandle handle, char* bytes, std::size_t count, std::size_t* got) override {
    if (!IsLog(handle)) return FakePlatform::Read(handle, bytes, count, got);
    *got = 0;
    if (at_ >= bytes_.size() && signal_) {
      breakEvents.push_back(*signal_);
      signal_.reset();
      return HostError::kInterrupted;
    }
    if (at_ >= bytes_.size() && refused_) return HostError::kIoError;
    *got = std::min<std::size_t>(count, bytes_.size() - at_);
    std::memcpy(bytes, bytes_.data() + at_, *got);
    at_ += *got;
    return HostError::kNone;
  }

 private:
  std::string bytes_;
  std::optional<int> signal_;
  bool refused_;
  std::size_t at_ = 0;
};

struct Outcome {
  int status = 0;
  std::string output;
  std::map<std::string, std::string> files;
};

Outcome RunOver(FakePlatform& fake, std::string_view log) {
  fake.commandTail = " log.txt";
  fake.environment = {"OS=Windows_NT"};
  fake.SetFile(kLog, log);  // for the open; the reads are the fake's own
  Outcome outcome;
  outcome.status = RunCartrix(fake);
  outcome.output = fake.output;
  for (const std::string& name : fake.FileNames()) {
    if (name != kLog) outcome.files[name] = fake.Contents(name);
  }
  return outcome;
}

class ChangingLogTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangingLogTest, EndsAsAPlainRunOverTheBytesItsReadsReturned) {
  const std::string log = Log(30, "Zone ");
  ASSERT_GT(log.size(), GetParam().at + 600000) << "the change must fall inside the log";
  ChangingLog changing(GetParam(), log);
  const Outcome ahead = RunOver(changing, log);
  const ChangingLog::Taken taken = changing.TakenBytes();

  const bool broken = GetParam().change == Change::kReadTakesLong;
  PlainLog plain(taken.bytes, broken ? std::optional<int>(SIGINT) : std::nullopt, taken.refused);
  const Outcome inLine = RunOver(plain, taken.bytes);
  EXPECT_EQ(ahead.status, inLine.status);
  EXPECT_EQ(ahead.output, inLine.output);
  EXPECT_EQ(ahead.files, inLine.files);

  // Each change shows in what the reads returned.
  switch (GetParam().change) {
    case Change::kShrinks:
      // Cut where the log was cut, or at the end of a block read before.
      EXPECT_EQ(taken.bytes, log.substr(0, taken.bytes.size()));
      EXPECT_GE(taken.bytes.size(), GetParam().at - 1000);
      EXPECT_LT(taken.bytes.size(), log.size());
      EXPECT_EQ(ahead.status, 0);
      break;
    case Change::kGrows:
      EXPECT_EQ(taken.bytes, log + Log(2, "Later "));
      EXPECT_EQ(ahead.status, 0);
      break;
    case Change::kIsReplaced:
      // A line torn where the other log begins may end the run, the same way.
      EXPECT_NE(taken.bytes, log.substr(0, taken.bytes.size()));
      break;
    case Change::kReadFails:
      EXPECT_TRUE(taken.refused);
      EXPECT_LE(taken.bytes.size(), GetParam().at + 300000);
      EXPECT_NE(ahead.output.find("Device I/O error"), std::string::npos) << ahead.output;
      break;
    case Change::kReadTakesLong:
      EXPECT_LT(taken.bytes.size(), log.size());
      EXPECT_NE(ahead.output.find("Break"), std::string::npos) << ahead.output;
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangingLogTest,
    testing::Values(ChangeCase{"ShrinksWhileRead", Change::kShrinks, 900000},
                    ChangeCase{"GrowsAtItsEnd", Change::kGrows, 0},
                    ChangeCase{"IsReplacedWhileRead", Change::kIsReplaced, 700000},
                    ChangeCase{"ReadFailsInTheMiddle", Change::kReadFails, 800000},
                    ChangeCase{"ReadTakesSoLongThatThePlayerBreaks", Change::kReadTakesLong,
                               600000}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cartrix::driver
