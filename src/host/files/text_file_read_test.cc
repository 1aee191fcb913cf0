// Tests of reading lines: the line rules byte by byte, the end-of-file mark,
// block boundaries and block counts, the longest line, and the ways a break
// ends a read that waits or a line that never ends.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/ending/failure.h"
#include "host/files/text_file.h"
#include "host/testing/failure_of.h"
#include "host/testing/fake_platform.h"

namespace cartrix::host {
namespace {

using Lines = std::vector<std::string>;

constexpr const char* kLog = "C:\\WORK\\LOG.TXT";

// Block sizes that put block boundaries everywhere, a common one, and the
// default.
constexpr std::size_t kBlockSizes[] = {1, 2, 3, 7, 512, TextFiles::kBlockSize};

// Every line of the file, read as the driver does: AtEndOfInput before each
// ReadLine. At the end a further ReadLine must raise 62. The host reads it
// took go to reads when asked for.
Lines ReadAll(std::string_view bytes, std::size_t blockSize, int* reads = nullptr) {
  FakePlatform fake;
  fake.SetFile(kLog, bytes);
  TextFiles files(fake, blockSize);
  files.OpenChannel("log.txt", 1, ChannelMode::kRead);
  Lines lines;
  std::string line;
  while (!files.AtEndOfInput(1)) {
    files.ReadLine(1, line);
    lines.push_back(line);
  }
  EXPECT_EQ(FailureOf([&] { files.ReadLine(1, line); }), kInputPastEndOfFile);
  EXPECT_TRUE(files.AtEndOfInput(1));
  if (reads != nullptr) *reads = fake.calls.reads;
  return lines;
}

std::string S(const char* bytes, std::size_t size) { return std::string(bytes, size); }

TEST(ReadLineTest, LineRules) {
  const struct {
    std::string bytes;
    Lines lines;
  } kCases[] = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB\n", {"A\nB\n"}},
      {"A\rB", {"A", "B"}},
      {"A\r\r\nB", {"A", "", "B"}},
      {"A\r\n\nB\r\n", {"A", "\nB"}},
      {"A\n\rB\r", {"A\n\rB"}},
      {S("A\0B\r\n", 5), {"AB"}},
      {"A\r\n\x1A"
       "B\r\n",
       {"A"}},
      {"AB\x1A"
       "C",
       {"AB"}},
      {"", {}},
      {"\r\n", {""}},
      {"\x1A"
       "A\r\n",
       {}},
      {"A\n\n\rB\rC", {"A\n\n\rB", "C"}},  // a CR after several LFs
      {"A\n\r\rB", {"A\n\r", "B"}},        // only the first CR after the LF
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"\t\x01\x80\xFF\r", {"\t\x01\x80\xFF"}},
      {"A\r\x1A\n", {"A"}},  // the mark after a CR is not consumed
      {"A\rB\x1A\r", {"A", "B"}},
      {"\n\r", {"\n\r"}},
      {S("\0\0\0", 3), {""}},  // NULs only: one empty line
      {S("\0\r\n\0", 4), {"", ""}},
      {S("A\0\x1A", 3), {"A"}},
      {S("A\n\0\rB", 5), {"A\n", "B"}},  // the NUL stands between LF and CR
      {S("A\r\0\nB", 5), {"A", "\nB"}},  // the NUL stands between CR and LF
  };
  for (const auto& c : kCases) {
    for (std::size_t blockSize : kBlockSizes) {
      EXPECT_EQ(ReadAll(c.bytes, blockSize), c.lines)
          << testing::PrintToString(c.bytes) << " in blocks of " << blockSize;
    }
  }
}

// The end-of-file mark wherever the blocks put it: first byte of the file,
// last byte of a block, first byte of the next, after a line end, right after
// a CR, after an LF or a NUL, inside a line longer than a block. The file
// reads as the bytes before the mark do, and the block that holds the mark is
// the last the host is asked for.
TEST(ReadLineTest, EndOfFileMarkAtBlockEdges) {
  const std::string kBefore[] = {
      "", "AB\r\n", "AB\r", "AB\n", S("AB\0", 3), std::string(3000, 'x'),
  };
  for (std::size_t blockSize : kBlockSizes) {
    for (std::size_t mark : {std::size_t{0}, blockSize - 1, blockSize, blockSize + 1,
                             3 * blockSize - 1, 3 * blockSize}) {
      for (const std::string& before : kBefore) {
        if (mark < before.size()) continue;
        std::string bytes;
        while (bytes.size() < mark - before.size()) bytes += "ab\r\n";
        bytes.resize(mark - before.size());
        bytes += before;
        const std::string untilMark = bytes;
        bytes +=
            "\x1A"
            "C\r\n" +
            std::string(blockSize, 'D') + "\r\n";
        SCOPED_TRACE(testing::PrintToString(before) + " before a mark at " + std::to_string(mark) +
                     ", blocks of " + std::to_string(blockSize));
        int reads = 0;
        const Lines lines = ReadAll(bytes, blockSize, &reads);
        EXPECT_EQ(reads, static_cast<int>(mark / blockSize) + 1);
        EXPECT_EQ(lines, ReadAll(untilMark, blockSize));
      }
    }
  }
}

// Deterministic bytes rich in CR, LF, NUL and 1Ah near block ends.
std::string Mixed(std::size_t size, std::uint32_t seed) {
  static constexpr char kAlphabet[] = {'a', 'b', '\r', '\n', '\0', '\r', '\n', 'c', 'd', 'e'};
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes += kAlphabet[(seed >> 16) % sizeof kAlphabet];
  }
  return bytes;
}

TEST(ReadLineTest, BlockSizeDoesNotChangeTheLines) {
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    const std::string bytes = Mixed(3000, seed);
    const Lines expected = ReadAll(bytes, TextFiles::kBlockSize);
    for (std::size_t blockSize : {1, 2, 3, 5, 16, 511}) {
      EXPECT_EQ(ReadAll(bytes, blockSize), expected) << "seed " << seed << " block " << blockSize;
    }
  }
}

class ReadChannelTest : public ::testing::Test {
 protected:
  void Open(std::string_view bytes, std::size_t blockSize = TextFiles::kBlockSize) {
    fake.SetFile(kLog, bytes);
    files = std::make_unique<TextFiles>(fake, blockSize);
    files->OpenChannel("log.txt", 1, ChannelMode::kRead);
  }
  std::string Next() {
    std::string line;
    files->ReadLine(1, line);
    return line;
  }
  FakePlatform fake;
  std::unique_ptr<TextFiles> files;
};

TEST_F(ReadChannelTest, CrAtTheEndOfABlockAndLfInTheNext) {
  // Lines of 30000 and 30000 bytes, then one of 5531 bytes whose CR is the
  // last byte of the first 64 KiB block; its LF opens the second block.
  const std::string third(5531, 'c');
  Open(std::string(30000, 'a') + "\r\n" + std::string(30000, 'b') + "\r\n" + third + "\r\n" +
       "tail\r\n");
  EXPECT_EQ(Next(), std::string(30000, 'a'));
  EXPECT_EQ(Next(), std::string(30000, 'b'));
  EXPECT_EQ(fake.calls.reads, 1);
  EXPECT_EQ(Next(), third);
  EXPECT_EQ(fake.calls.reads, 2);  // the LF was looked for in the next block
  EXPECT_EQ(Next(), "tail");
  EXPECT_TRUE(files->AtEndOfInput(1));
  EXPECT_EQ(fake.calls.reads, 3);
}

TEST_F(ReadChannelTest, LineSpanningBlocks) {
  const std::string line = std::string(20000, 'x') + "\n" + std::string(200, 'y');
  Open(line + "\r" + "z", 512);
  EXPECT_EQ(Next(), line);
  EXPECT_EQ(Next(), "z");
}

TEST_F(ReadChannelTest, OneHostReadPerBlock) {
  std::string bytes;
  while (bytes.size() < 200000) bytes += "] Your location is 1, 2, 3\r\n";
  bytes.resize(200000);
  Open(bytes);
  std::string line;
  while (!files->AtEndOfInput(1)) files->ReadLine(1, line);
  // 200000 bytes: three full blocks, one partial, and the read that finds
  // no more.
  EXPECT_EQ(fake.calls.reads, 5);
  for (const std::string& call : fake.log) {
    if (call.rfind("Read ", 0) == 0) {
      EXPECT_EQ(call, "Read C:\\WORK\\LOG.TXT 65536");
    }
  }
}

TEST_F(ReadChannelTest, AtEndOfInputLooksWithoutConsuming) {
  Open("A\r\nB");
  EXPECT_FALSE(files->AtEndOfInput(1));
  EXPECT_FALSE(files->AtEndOfInput(1));
  EXPECT_EQ(Next(), "A");
  EXPECT_FALSE(files->AtEndOfInput(1));
  EXPECT_EQ(Next(), "B");
  EXPECT_TRUE(files->AtEndOfInput(1));
}

TEST_F(ReadChannelTest, NothingAfterTheMarkIsRead) {
  // The mark is the second byte of the second block of four bytes; the host
  // is asked for nothing after that block.
  Open("ABC\rD\x1A\r\nDEF\r\nGHI\r\n", 4);
  EXPECT_EQ(Next(), "ABC");
  EXPECT_EQ(Next(), "D");
  EXPECT_TRUE(files->AtEndOfInput(1));
  const int reads = fake.calls.reads;
  EXPECT_EQ(reads, 2);
  EXPECT_TRUE(files->AtEndOfInput(1));
  EXPECT_EQ(FailureOf([&] { Next(); }), kInputPastEndOfFile);
  EXPECT_EQ(fake.calls.reads, reads);
}

TEST_F(ReadChannelTest, EmptyFileIsAtEndAtOnce) {
  Open("");
  EXPECT_TRUE(files->AtEndOfInput(1));
  EXPECT_EQ(FailureOf([&] { Next(); }), kInputPastEndOfFile);
}

TEST_F(ReadChannelTest, ReusesTheCallersStorage) {
  Open("a long first line of the log\r\nB\r\nC\r\n");
  std::string line;
  line.reserve(1000);
  const char* storage = line.data();
  for (const char* expected : {"a long first line of the log", "B", "C"}) {
    files->ReadLine(1, line);
    EXPECT_EQ(line, expected);
    EXPECT_EQ(line.data(), storage);
  }
}

TEST(LongestLineTest, LinesUpTo32766Bytes) {
  const std::string longest(TextFiles::kLongestLine, 'x');
  std::string withNuls = longest;
  for (std::size_t at = 0; at < withNuls.size(); at += 3000) withNuls.insert(at, 1, '\0');
  const struct {
    std::string bytes;
    int failure;  // 0: the line is read and equals longest
  } kCases[] = {
      {longest + "\r\n", 0},
      {longest, 0},  // ended by the end of input
      {withNuls + "\r", 0},
      {longest + "x\r\n", kIllegalFunctionCall},
      {longest + "x", kIllegalFunctionCall},
      {std::string(32765, 'x') + "\n\r", kIllegalFunctionCall},  // LF and CR count
      {longest + std::string(100000, 'x'), kIllegalFunctionCall},
  };
  for (const auto& c : kCases) {
    for (std::size_t blockSize : {std::size_t{512}, TextFiles::kBlockSize}) {
      FakePlatform fake;
      fake.SetFile(kLog, c.bytes);
      TextFiles files(fake, blockSize);
      files.OpenChannel(kLog, 1, ChannelMode::kRead);
      std::string line;
      EXPECT_EQ(FailureOf([&] { files.ReadLine(1, line); }), c.failure)
          << c.bytes.size() << " bytes in blocks of " << blockSize;
      if (c.failure == 0) {
        EXPECT_EQ(line, longest);
      }
    }
  }
}

// A host wait that a break ended (kInterrupted) ends the run with that break,
// whether the read or the open waited; without an event the call is made
// again.
TEST(InterruptedWaitTest, EndsTheRunWithTheBreak) {
  for (const FakePlatform::Call call : {FakePlatform::Call::kOpen, FakePlatform::Call::kRead}) {
    FakePlatform fake;
    fake.SetFile(kLog, "A\r\n");
    fake.Refuse(call, kLog, HostError::kInterrupted);
    fake.breakEvents = {SIGTERM};
    TextFiles files(fake);
    int signal = 0;
    try {
      files.OpenChannel("log.txt", 1, ChannelMode::kRead);
      files.AtEndOfInput(1);
    } catch (const BreakEnd& end) {
      signal = end.signal;
    }
    EXPECT_EQ(signal, SIGTERM);
  }
  FakePlatform fake;
  fake.SetFile(kLog, "A\r\n");
  fake.Refuse(FakePlatform::Call::kRead, kLog, HostError::kInterrupted);
  TextFiles files(fake);
  files.OpenChannel("log.txt", 1, ChannelMode::kRead);
  std::string line;
  files.ReadLine(1, line);
  EXPECT_EQ(line, "A");
}

// Counts the blocks taken and stops the read at the given one.
class CountingWatch final : public TextFiles::BlockWatch {
 public:
  explicit CountingWatch(int stopAt) : stopAt_(stopAt) {}
  void Look() override {
    if (++looks == stopAt_) throw BreakEnd{SIGINT};
  }
  int looks = 0;

 private:
  int stopAt_;
};

// A line of NULs without end (as /dev/zero gives) is read block by block, and
// the watch is looked at before each: the read ends there, not at the end.
TEST(BlockWatchTest, IsLookedAtBeforeEveryBlockOfALineOfNuls) {
  FakePlatform fake;
  fake.SetFile(kLog, std::string(64 * 512, '\0') + "A\r\n");
  TextFiles files(fake, 512);
  files.OpenChannel("log.txt", 1, ChannelMode::kRead);
  CountingWatch watch(10);
  files.WatchBlocks(1, &watch);
  std::string line;
  EXPECT_THROW(files.ReadLine(1, line), BreakEnd);
  EXPECT_EQ(watch.looks, 10);
  EXPECT_EQ(fake.calls.reads, 9);
  // Without the watch the line is read to its end.
  files.WatchBlocks(1, nullptr);
  files.ReadLine(1, line);
  EXPECT_EQ(line, "A");
}

}  // namespace
}  // namespace cartrix::host
