// The read-ahead: whatever the helper count, the blocks come in file order
// with the file's bytes and the stops the line scan gives in them, and the
// last one is the first short or refused block. Reading goes on by the
// channel itself after it, so bytes the file gains meanwhile are read too.
#include "host/files/read_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/files/text_file.h"
#include "host/testing/fake_platform.h"

namespace cartrix::host {
namespace {

constexpr const char* kLog = "C:\\WORK\\LOG.TXT";
constexpr std::string_view kTails[] = {"r location is ", " say, \"BEGIN "};
const Needle kNeedle{"] You", kTails};

// The stops of the scan over a block, as the read-ahead lists them.
std::vector<std::uint32_t> StopsOf(std::string_view block) {
  std::vector<std::uint32_t> stops;
  for (std::size_t from = 0;; ) {
    const std::size_t stop = FindLineStop(block.data(), from, block.size(), kNeedle);
    if (stop == block.size()) return stops;
    stops.push_back(static_cast<std::uint32_t>(stop));
    from = stop + 1;
  }
}

// What the line beside a listed stop must say: where the line holding the
// stop starts, if a CR ends a line between the stop before and this one,
// and where that line's first CR, LF, NUL or end-of-file mark stands.
void ExpectStopLine(std::string_view bytes, const ReadAhead::Block& block, std::size_t i) {
  SCOPED_TRACE(testing::Message() << "stop " << i << " at " << block.stops[i]);
  const std::size_t from = i == 0 ? 0 : block.stops[i - 1] + 1;
  const std::string_view between = bytes.substr(from, block.stops[i] - from);
  const std::size_t lastReturn = between.rfind('\r');
  const StopLine& line = block.lines[i];
  if (lastReturn == std::string_view::npos) {
    EXPECT_EQ(line.start, StopLine::kNoStart);
    return;
  }
  const std::size_t end = from + lastReturn;
  EXPECT_EQ(line.start, bytes[end + 1] == '\n' ? end + 2 : end + 1);
  const std::size_t lineByte = bytes.find_first_of(std::string_view("\r\n\0\x1A", 4), line.start);
  EXPECT_EQ(line.lineByte, lineByte == std::string_view::npos ? bytes.size() : lineByte);
}

// The next block, however long the helpers take for it.
const ReadAhead::Block& NextBlock(ReadAhead& ahead) {
  for (;;) {
    if (const ReadAhead::Block* block = ahead.Next(std::chrono::milliseconds(5))) return *block;
  }
}

std::string RandomLog(std::mt19937& random, std::size_t size) {
  const std::string pieces[] = {
      "(1)[T] Your location is 1, 2, 3.\r\n", "(1)[T] You say, \"BEGIN PATH\"\r\n",
      "(1)[T] You hit a gnoll.\r\n", "] You", "\n", "\r", "\r\n", "\x1A", std::string(1, '\0'),
      std::string(3000, '\0'),
  };
  std::string log;
  while (log.size() < size) log += pieces[random() % std::size(pieces)];
  log.resize(size);
  return log;
}

TEST(ReadAheadTest, BlocksComeInOrderWithTheirStops) {
  std::mt19937 random(5);
  const struct {
    std::size_t size;
    std::size_t blockSize;
    std::size_t helpers;
    std::uint64_t offset;
  } kCases[] = {
      {100000, 997, 3, 0},   // a short last block
      {99700, 997, 3, 0},    // an empty last block
      {300000, 65536, 4, 0},  // blocks with more stops than are listed
      {5000, 64, 1, 130},    // one helper, from within the file
      {0, 512, 2, 0},        // an empty file
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes, blocks of " << c.blockSize << ", "
                                    << c.helpers << " helpers");
    const std::string log = RandomLog(random, c.size);
    FakePlatform fake;
    fake.SetFile(kLog, log);
    FileHandle handle = -1;
    ASSERT_EQ(fake.Open(kLog, Access::kReadOnly, &handle), HostError::kNone);
    const auto ahead = ReadAhead::Start(fake, handle, c.offset, c.blockSize, kNeedle, c.helpers);
    ASSERT_NE(ahead, nullptr);
    std::string read;
    bool listedAll = true;
    do {
      const ReadAhead::Block& block = NextBlock(*ahead);
      ASSERT_EQ(block.error, HostError::kNone);
      const std::string_view bytes(block.bytes, block.fill);
      const std::vector<std::uint32_t> stops = StopsOf(bytes);
      // The list is the scan's answers, all of them or as many as fit.
      ASSERT_LE(block.stopCount, stops.size());
      ASSERT_TRUE(std::equal(block.stops, block.stops + block.stopCount, stops.begin()));
      for (std::size_t i = 0; i < block.stopCount; ++i) ExpectStopLine(bytes, block, i);
      if (block.stopCount < stops.size()) {
        listedAll = false;
        ASSERT_EQ(block.listedTo, block.stops[block.stopCount - 1] + 1u);
      } else {
        ASSERT_EQ(block.listedTo, block.fill);
      }
      read += bytes;
    } while (!ahead->Ended());
    EXPECT_EQ(read, log.substr(std::min<std::size_t>(c.offset, log.size())));
    if (c.blockSize == 65536) {
      EXPECT_FALSE(listedAll);
    }
  }
}

// A host that refuses the reads of one block.
class RefusingFake : public FakePlatform {
 public:
  explicit RefusingFake(std::uint64_t refused) : refused_(refused) {}
  HostError ReadAt(FileHandle handle, std::uint64_t offset, char* bytes, std::size_t count,
                   std::size_t* got) override {
    if (offset == refused_) {
      *got = 0;
      return HostError::kIoError;
    }
    return FakePlatform::ReadAt(handle, offset, bytes, count, got);
  }

 private:
  std::uint64_t refused_;
};

TEST(ReadAheadTest, ARefusedBlockIsTheLast) {
  RefusingFake fake(3 * 100);
  fake.SetFile(kLog, std::string(2000, 'x'));
  FileHandle handle = -1;
  ASSERT_EQ(fake.Open(kLog, Access::kReadOnly, &handle), HostError::kNone);
  const auto ahead = ReadAhead::Start(fake, handle, 0, 100, kNeedle, 2);
  ASSERT_NE(ahead, nullptr);
  for (int block = 0; block < 3; ++block) {
    EXPECT_EQ(NextBlock(*ahead).fill, 100u);
    EXPECT_FALSE(ahead->Ended());
  }
  EXPECT_EQ(NextBlock(*ahead).error, HostError::kIoError);
  EXPECT_TRUE(ahead->Ended());
}

// A host whose file grows by `grown` bytes once the read-ahead has seen its
// end: the helpers see the file as it was, the reading thread as it is.
class GrowingFake : public FakePlatform {
 public:
  bool MayReadOnAnyThread(FileHandle) override { return true; }
  HostError ReadAt(FileHandle handle, std::uint64_t offset, char* bytes, std::size_t count,
                   std::size_t* got) override {
    const HostError error = FakePlatform::ReadAt(handle, offset, bytes, count, got);
    if (std::this_thread::get_id() != reader_ && offset + *got > visible) {
      *got = offset < visible ? visible - offset : 0;
    }
    return error;
  }
  std::size_t visible = 0;

 private:
  const std::thread::id reader_ = std::this_thread::get_id();
};

TEST(ReadAheadTest, ReadingGoesOnBehindTheLastBlock) {
  std::string log;
  for (int i = 0; i < 400; ++i) log += "(1)[T] Your location is " + std::to_string(i) + ", 2, 3.\r\n";
  for (const std::size_t visible : {std::size_t{5000}, std::size_t{4096}}) {
    SCOPED_TRACE(visible);
    GrowingFake fake;
    fake.visible = visible;
    fake.SetFile(kLog, log);
    TextFiles files(fake, 512);
    files.OpenChannel("log.txt", 1, ChannelMode::kRead);
    ASSERT_TRUE(files.StartReadAhead(1, kNeedle));
    std::vector<std::string> lines;
    std::string line;
    while (!files.AtEndOfInput(1)) {
      files.SkipLinesWithout(1, kNeedle);
      if (files.AtEndOfInput(1)) break;
      files.ReadLine(1, line);
      lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 400u);
    EXPECT_EQ(lines.back(), "(1)[T] Your location is 399, 2, 3.");
  }
}

}  // namespace
}  // namespace cartrix::host
