// The growing log's reading: the lines ReadLine gives, less a last one that
// is not whole yet; the same lines however the file was cut while it grew and
// wherever a reader resumed; the place of every line; the bytes kept for the
// fingerprint; the end-of-file mark and the longest line.
#include "host/files/log_tail.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/ending/failure.h"
#include "host/files/text_file.h"
#include "host/testing/failure_of.h"
#include "host/testing/fake_platform.h"

namespace cartrix::host {
namespace {

constexpr const char* kLog = "C:\\WORK\\LOG.TXT";

struct Read {
  std::vector<std::string> lines;
  std::vector<std::uint64_t> ends;
  LogTail::Step last = LogTail::Step::kWaiting;
  std::uint64_t resumePoint = 0;
  std::string before;  // the bytes kept before the resume point
};

// Every line the reader gives from offset on, until it waits or the log ends.
Read ReadFrom(FakePlatform& fake, std::uint64_t offset) {
  FileHandle handle;
  EXPECT_EQ(fake.Open(kLog, Access::kReadOnly, &handle), HostError::kNone);
  LogTail tail(fake, handle, offset);
  Read read;
  std::string line;
  std::uint64_t start = offset;
  while ((read.last = tail.Next(line)) == LogTail::Step::kLine) {
    EXPECT_EQ(tail.lineStart(), start);
    start = tail.lineEnd();
    read.lines.push_back(line);
    read.ends.push_back(tail.lineEnd());
  }
  read.resumePoint = tail.resumePoint();
  read.before = std::string(tail.BytesBeforeResumePoint());
  fake.Close(handle);
  return read;
}

// The lines a plain run reads from the bytes.
std::vector<std::string> PlainLines(std::string_view bytes) {
  FakePlatform fake;
  fake.SetFile(kLog, bytes);
  TextFiles files(fake, 7);
  files.OpenChannel(kLog, 1, ChannelMode::kRead);
  std::vector<std::string> lines;
  std::string line;
  while (!files.AtEndOfInput(1)) {
    files.ReadLine(1, line);
    lines.push_back(line);
  }
  files.CloseAll();
  return lines;
}

struct TailCase {
  std::string name;
  std::string bytes;
  std::vector<std::string> lines;
  std::vector<std::uint64_t> ends;
  LogTail::Step last;
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }

class LogTailCases : public testing::TestWithParam<TailCase> {};

TEST_P(LogTailCases, GivesTheWholeLinesAndTheirEnds) {
  const TailCase& c = GetParam();
  FakePlatform fake;
  fake.SetFile(kLog, c.bytes);
  const Read read = ReadFrom(fake, 0);
  EXPECT_EQ(read.lines, c.lines);
  EXPECT_EQ(read.ends, c.ends);
  EXPECT_EQ(read.last, c.last);
  EXPECT_EQ(read.resumePoint, c.ends.empty() ? 0 : c.ends.back());
}

const LogTail::Step kWaits = LogTail::Step::kWaiting;
const LogTail::Step kEnds = LogTail::Step::kEnded;

INSTANTIATE_TEST_SUITE_P(
    Rules, LogTailCases,
    testing::Values(
        TailCase{"CrLfLines", "A\r\nB\r\n", {"A", "B"}, {3, 6}, kWaits},
        TailCase{"UnendedLastLineWaits", "A\r\nB", {"A"}, {3}, kWaits},
        TailCase{"CrAsLastByteWaits", "A\r\nB\r", {"A"}, {3}, kWaits},
        TailCase{"LoneCrEndsOnceTheNextByteIsThere", "A\rB\r\n", {"A", "B"}, {2, 5}, kWaits},
        TailCase{"LineFeedsBelongToTheLine", "A\nB\n", {}, {}, kWaits},
        TailCase{"CrAfterLineFeedBelongsToIt", "A\n\rB\r\n", {"A\n\rB"}, {6}, kWaits},
        TailCase{"NulIsDroppedAndBreaksTheLineFeedRule", std::string("A\n\0\rB\r\n", 7), {"A\n", "B"}, {4, 7},
                 kWaits},
        TailCase{"CrCrLf", "A\r\r\nB\r\n", {"A", "", "B"}, {2, 4, 7}, kWaits},
        TailCase{"MarkEndsTheLineBeforeIt", "A\r\nB\x1A" "C\r\n", {"A", "B"}, {3, 4}, kEnds},
        TailCase{"MarkRightAfterALineEnd", "A\r\n\x1A" "B\r\n", {"A"}, {3}, kEnds},
        TailCase{"NulsBeforeTheMarkAreAnEmptyLine", std::string("A\r\n\0\x1A", 5), {"A", ""},
                 {3, 4}, kEnds},
        TailCase{"CrBeforeTheMark", "A\r\x1A", {"A"}, {2}, kEnds},
        TailCase{"EmptyLog", "", {}, {}, kWaits}),
    [](const testing::TestParamInfo<TailCase>& info) { return info.param.name; });

// Bytes of the kinds that matter to the line rules, at random.
std::string RandomLog(std::mt19937& random, std::size_t length) {
  static constexpr char kBytes[] = {'a', 'b', '\r', '\n', '\0', '\x1A', 'c', '\r', '\n'};
  std::string bytes;
  for (std::size_t i = 0; i < length; ++i) {
    char byte = kBytes[random() % sizeof kBytes];
    if (byte == '\x1A' && random() % 8 != 0) byte = 'd';  // marks are rare
    bytes += byte;
  }
  return bytes;
}

// Over the whole file, the lines are ReadLine's, less a last one that is
// not whole; cut at any place and read on from where the reader stood, in the
// same reader after the file grew and in a new one, they are the same lines
// with the same ends; and the bytes kept before the resume point are the
// file's.
TEST(LogTailTest, CutAnywhereAndResumedGivesTheSameLines) {
  std::mt19937 random(20121202);
  for (int round = 0; round < 300; ++round) {
    const std::string bytes = RandomLog(random, random() % 60);
    FakePlatform fake;
    fake.SetFile(kLog, bytes);
    const Read whole = ReadFrom(fake, 0);
    std::vector<std::string> plain = PlainLines(bytes);
    const bool lastWaits = whole.last == LogTail::Step::kWaiting && !plain.empty() &&
                           whole.lines.size() + 1 == plain.size();
    if (lastWaits) plain.pop_back();
    EXPECT_EQ(whole.lines, plain) << testing::PrintToString(bytes);
    const std::size_t r = whole.resumePoint;
    EXPECT_EQ(whole.before, bytes.substr(r - std::min<std::size_t>(r, 4096), std::min<std::size_t>(r, 4096)));

    const std::size_t cut = bytes.empty() ? 0 : random() % (bytes.size() + 1);
    fake.SetFile(kLog, bytes.substr(0, cut));
    FileHandle handle;
    ASSERT_EQ(fake.Open(kLog, Access::kReadOnly, &handle), HostError::kNone);
    LogTail growing(fake, handle, 0);
    std::vector<std::string> lines;
    std::vector<std::uint64_t> ends;
    std::string line;
    while (growing.Next(line) == LogTail::Step::kLine) {
      lines.push_back(line);
      ends.push_back(growing.lineEnd());
    }
    const std::uint64_t resumed = growing.resumePoint();
    fake.SetFile(kLog, bytes);
    const Read rest = ReadFrom(fake, resumed);
    // The same reader, looking again.
    growing.Rearm();
    while (growing.Next(line) == LogTail::Step::kLine) {
      lines.push_back(line);
      ends.push_back(growing.lineEnd());
    }
    fake.Close(handle);
    EXPECT_EQ(lines, whole.lines) << testing::PrintToString(bytes) << " cut at " << cut;
    EXPECT_EQ(ends, whole.ends) << testing::PrintToString(bytes) << " cut at " << cut;
    std::vector<std::string> joined(lines.begin(), lines.begin() + (lines.size() - rest.lines.size()));
    joined.insert(joined.end(), rest.lines.begin(), rest.lines.end());
    EXPECT_EQ(joined, whole.lines) << testing::PrintToString(bytes) << " cut at " << cut;
  }
}

// A pending line fails with 5 as soon as it holds more than the longest line,
// whole or not; one byte less waits. NULs do not count, and a long run of
// them keeps neither the line nor the bytes before it from being right.
TEST(LogTailTest, TheLongestLineAndLongRunsOfNuls) {
  const std::string head(5000, 'h');
  const std::string prefix = head + "\r\n";
  FakePlatform fake;
  fake.SetFile(kLog, prefix + std::string(TextFiles::kLongestLine, 'w'));
  Read read = ReadFrom(fake, 0);
  EXPECT_EQ(read.lines.size(), 1u);
  EXPECT_EQ(read.last, LogTail::Step::kWaiting);
  fake.SetFile(kLog, prefix + std::string(TextFiles::kLongestLine + 1, 'w'));
  EXPECT_EQ(FailureOf([&] { ReadFrom(fake, 0); }), 5);

  std::string nuls = prefix + "ab";
  nuls.append(300000, '\0');
  nuls += "c\r\nd\r\n";
  fake.SetFile(kLog, nuls);
  read = ReadFrom(fake, 0);
  EXPECT_EQ(read.lines, (std::vector<std::string>{head, "abc", "d"}));
  fake.SetFile(kLog, nuls.substr(0, nuls.size() - 7));  // "c" and the rest still to come
  read = ReadFrom(fake, 0);
  EXPECT_EQ(read.lines, std::vector<std::string>{head});
  EXPECT_EQ(read.before, prefix.substr(prefix.size() - 4096));
  // Resumed after the long line, the bytes before come from the file.
  fake.SetFile(kLog, nuls);
  read = ReadFrom(fake, nuls.size() - 3);
  EXPECT_EQ(read.lines, std::vector<std::string>{"d"});
  read = ReadFrom(fake, nuls.size() - 6);
  EXPECT_EQ(read.before, nuls.substr(nuls.size() - 4096));
}

// Reading stops at the end of what is there without looking again until
// Rearm; after the mark nothing more is read at all.
TEST(LogTailTest, WaitsUntilRearmedAndReadsNothingAfterTheMark) {
  FakePlatform fake;
  fake.SetFile(kLog, "A\r\n");
  FileHandle handle;
  ASSERT_EQ(fake.Open(kLog, Access::kReadOnly, &handle), HostError::kNone);
  LogTail tail(fake, handle, 0);
  std::string line;
  EXPECT_EQ(tail.Next(line), LogTail::Step::kLine);
  EXPECT_EQ(tail.Next(line), LogTail::Step::kWaiting);
  const int reads = fake.calls.reads;
  fake.SetFile(kLog, "A\r\nB\r\n\x1A" "C\r\n");
  EXPECT_EQ(tail.Next(line), LogTail::Step::kWaiting);
  EXPECT_EQ(fake.calls.reads, reads);
  tail.Rearm();
  EXPECT_EQ(tail.Next(line), LogTail::Step::kLine);
  EXPECT_EQ(line, "B");
  EXPECT_EQ(tail.Next(line), LogTail::Step::kEnded);
  EXPECT_EQ(tail.resumePoint(), 6u);
  const int afterMark = fake.calls.reads;
  tail.Rearm();
  EXPECT_EQ(tail.Next(line), LogTail::Step::kEnded);
  EXPECT_EQ(fake.calls.reads, afterMark);
  fake.Close(handle);
}

TEST(LogTailTest, ARefusedReadRaisesItsFailure) {
  FakePlatform fake;
  fake.SetFile(kLog, "A\r\n");
  fake.Refuse(FakePlatform::Call::kRead, kLog, HostError::kIoError);
  EXPECT_EQ(FailureOf([&] { ReadFrom(fake, 0); }), 57);
}

}  // namespace
}  // namespace cartrix::host
