// The line feed: reading ahead on helpers gives the same lines, and raises
// the same failure at the same place, as reading in line; and while the
// reader waits for a block the helpers still read, it still answers a break.
#include "host/files/line_feed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/ending/failure.h"
#include "host/testing/fake_platform.h"

namespace cartrix::host {
namespace {

constexpr const char* kLog = "C:\\WORK\\LOG.TXT";
constexpr std::string_view kTails[] = {"r location is ", " say, \"BEGIN "};
const Needle kNeedle{"] You", kTails};

// A host that lets the log be read on other threads, notes whether the
// test's own thread read it, and lets a test refuse or hold up reads.
class ThreadedFake : public FakePlatform {
 public:
  explicit ThreadedFake(bool threaded) : threaded_(threaded) {}
  bool MayReadOnAnyThread(FileHandle) override { return threaded_; }
  HostError Read(FileHandle handle, char* bytes, std::size_t count, std::size_t* got) override {
    if (!Admitted(readOffset_, got)) return HostError::kIoError;
    const HostError error = FakePlatform::Read(handle, bytes, count, got);
    readOffset_ += *got;
    given += *got;
    return error;
  }
  HostError ReadAt(FileHandle handle, std::uint64_t offset, char* bytes, std::size_t count,
                   std::size_t* got) override {
    if (!Admitted(offset, got)) return HostError::kIoError;
    const HostError error = FakePlatform::ReadAt(handle, offset, bytes, count, got);
    given += *got;
    return error;
  }
  std::atomic<bool> readHere = false;
  std::atomic<std::size_t> given = 0;  // bytes the reads returned
  std::atomic<bool> readElsewhere = false;

 protected:
  // Asked before every read, with the place in the file it reads from;
  // false refuses it with a device error.
  virtual bool Admit(std::uint64_t /*offset*/) { return true; }

 private:
  bool Admitted(std::uint64_t offset, std::size_t* got) {
    (std::this_thread::get_id() == test_ ? readHere : readElsewhere) = true;
    *got = 0;
    return Admit(offset);
  }

  bool threaded_;
  const std::thread::id test_ = std::this_thread::get_id();
  std::uint64_t readOffset_ = 0;  // where the next Read starts
};

struct Fed {
  std::vector<std::string> lines;
  int failure = 0;
  bool readHere = false;
  bool readElsewhere = false;
};

Fed FeedAll(const std::string& bytes, bool threaded) {
  ThreadedFake fake(threaded);
  fake.SetFile(kLog, bytes);
  Host host(fake);
  host.files.OpenChannel("log.txt", 1, ChannelMode::kRead);
  Fed fed;
  try {
    LineFeed feed(host, 1, kNeedle);
    std::string line;
    while (feed.Next(line)) fed.lines.push_back(line);
    EXPECT_FALSE(feed.Next(line));  // the end stays the end
  } catch (const Failure& failure) {
    fed.failure = failure.number;
  }
  fed.readHere = fake.readHere;
  fed.readElsewhere = fake.readElsewhere;
  return fed;
}

// Logs of many blocks put together from pieces that skipping must treat
// with care: marker lines, plain ones, NUL, lone CR and LF, LF CR, runs of
// them, the end-of-file mark and lines too long to read.
std::string RandomLog(std::mt19937& random) {
  const std::string pieces[] = {
      "(1)[T] Your location is 1, 2, 3.  Your\r\n",
      "(1)[T] You say, \"BEGIN OUTLINE\"\r\n",
      "(1)[T] You hit a gnoll for 12 points of damage.\r\n",
      "(1)[T] Kestra tells you, \"] You\"\r\n",
      "(1)[T] You say, \"brb\"\r\n",
      "] Yo",
      "u",
      std::string(1, '\0'),
      "\n",
      "\r",
      "\n\r",
      std::string(2500, '\0'),  // more stops in a block than are listed
      std::string(2500, '\n'),
      "\x1A",
      std::string(40000, 'x'),
      std::string(3000, 'y') + "\r\n",
  };
  // Most logs hold no mark and no overlong line, so that they run to the end.
  const std::size_t kinds = random() % 4 == 0 ? std::size(pieces) : std::size(pieces) - 3;
  std::string log;
  // Up to a few of the read-ahead's blocks.
  const std::size_t size = random() % 1600000;
  while (log.size() < size) {
    log += random() % 3 == 0 ? pieces[random() % kinds] : pieces[random() % 3];
  }
  return log;
}

// The lines that hold the needle: reading ahead takes larger blocks, and at
// the end of a block skipping leaves a line or two without the needle to
// reading, so those lines may differ.
std::vector<std::string> NeedleLines(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    for (std::string_view tail : kTails) {
      if (line.find(std::string(kNeedle.start) + std::string(tail)) != std::string::npos) {
        kept.push_back(line);
        break;
      }
    }
  }
  return kept;
}

TEST(LineFeedTest, ReadingAheadFeedsWhatReadingInLineFeeds) {
  std::mt19937 random(11);
  int failures = 0;
  for (int i = 0; i < 60; ++i) {
    const std::string log = RandomLog(random);
    const Fed inLine = FeedAll(log, false);
    const Fed ahead = FeedAll(log, true);
    ASSERT_EQ(NeedleLines(ahead.lines), NeedleLines(inLine.lines)) << "log " << i;
    ASSERT_EQ(ahead.failure, inLine.failure) << "log " << i;
    if (!log.empty()) {
      EXPECT_TRUE(inLine.readHere && !inLine.readElsewhere);
      EXPECT_TRUE(ahead.readElsewhere);
    }
    failures += inLine.failure != 0;
  }
  EXPECT_GT(failures, 0);  // the overlong lines were met, too
}

// A host that refuses every read past the first block.
class FailingFake : public ThreadedFake {
 public:
  using ThreadedFake::ThreadedFake;

 private:
  bool Admit(std::uint64_t offset) override { return offset == 0; }
};

TEST(LineFeedTest, ARefusedReadIsRaisedAfterTheLinesBeforeIt) {
  const std::string kLine = "(1)[T] Your location is 1, 2, 3.\r\n";
  std::string log;
  for (int i = 0; i < 20000; ++i) log += kLine;
  for (const bool threaded : {false, true}) {
    FailingFake fake(threaded);
    fake.SetFile(kLog, log);
    Host host(fake);
    host.files.OpenChannel("log.txt", 1, ChannelMode::kRead);
    LineFeed feed(host, 1, kNeedle);
    std::string line;
    std::size_t count = 0;
    const int failure = [&] {
      try {
        while (feed.Next(line)) ++count;
      } catch (const Failure& raised) {
        return raised.number;
      }
      return 0;
    }();
    EXPECT_EQ(failure, 57) << threaded;  // a device error while reading
    // Every whole line of what the first read returned came before the
    // failure, and nothing more.
    EXPECT_GT(fake.given, 0u);
    EXPECT_EQ(count, fake.given / kLine.size()) << threaded;
  }
}

// A host whose reads wait until the test lets them go, and whose break key is
// pressed once the reader has looked for a break a few times since the first
// read was held up: while it waits for the block.
class GatedFake : public ThreadedFake {
 public:
  GatedFake() : ThreadedFake(true) {}
  void Open() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  int TakeBreakEvent() override {
    if (!held_ || ++looks_ < 3) return 0;
    return pressed_.exchange(true) ? 0 : SIGINT;
  }
  int looks() const { return looks_; }

 private:
  bool Admit(std::uint64_t /*offset*/) override {
    std::unique_lock<std::mutex> lock(mutex_);
    held_ = true;
    opened_.wait(lock, [&] { return open_; });
    return true;
  }

  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  std::atomic<bool> held_ = false;
  std::atomic<bool> pressed_ = false;
  int looks_ = 0;  // the reader's, on its thread
};

TEST(LineFeedTest, ABreakReachesTheReaderWhileHelpersRead) {
  GatedFake fake;
  fake.SetFile(kLog, "(1)[T] Your location is 1, 2, 3.\r\n");
  Host host(fake);
  host.files.OpenChannel("log.txt", 1, ChannelMode::kRead);
  std::optional<LineFeed> feed(std::in_place, host, 1, kNeedle);
  std::string line;
  int signal = 0;
  try {
    feed->Next(line);
  } catch (const BreakEnd& end) {
    signal = end.signal;
  }
  EXPECT_EQ(signal, SIGINT);
  EXPECT_GE(fake.looks(), 3);  // it looked while it waited
  fake.Open();
  feed.reset();
  host.files.CloseAll();  // waits for the helpers, which now read on
}

}  // namespace
}  // namespace cartrix::host
