// The buffer scans against their definitions, byte by byte, on random
// buffers and for needles whose probe byte lands in different places; and
// skipping lines, which must change nothing but speed: reading a file with
// SkipLinesWithout between the reads gives, in order, a part of the lines
// that reading every line gives, with every line that holds the needle among
// them, the same failure where a line is too long, and the same host reads.
// Skipping by the stops a read-ahead lists, in its larger blocks, does the
// same and fails the same way. Checked on random files full of line ends, NULs,
// end-of-file marks, long lines and needle pieces, at several block sizes.
#include "host/files/line_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/files/text_file.h"
#include "host/testing/failure_of.h"
#include "host/testing/fake_platform.h"
#include "host/testing/log_line.h"

namespace cartrix::host {
namespace {

constexpr std::string_view kTails[] = {"r location is ", " have entered ", " say,"};
const Needle kNeedle{"] You", kTails};

bool HoldsNeedle(std::string_view line) {
  for (std::size_t at = line.find(kNeedle.start); at != std::string_view::npos;
       at = line.find(kNeedle.start, at + 1)) {
    const std::string_view rest = line.substr(at + kNeedle.start.size());
    for (std::string_view tail : kNeedle.tails) {
      if (rest.starts_with(tail)) return true;
    }
  }
  return false;
}

// The scans' definitions, one byte at a time.
bool ReferenceNeedleAt(std::string_view bytes, std::size_t at, const Needle& needle) {
  std::string_view rest = bytes.substr(at);
  if (!rest.starts_with(needle.start)) return false;
  rest.remove_prefix(needle.start.size());
  for (std::string_view tail : needle.tails) {
    // A tail that the end cuts off counts as found.
    if (tail.substr(0, rest.size()) == rest.substr(0, tail.size())) return true;
  }
  return false;
}

std::size_t ReferenceLineStop(std::string_view bytes, std::size_t from, const Needle& needle) {
  for (std::size_t at = from; at < bytes.size(); ++at) {
    const char byte = bytes[at];
    if (byte == '\0' || byte == '\x1A') return at;
    if (byte == '\n' && (at == from || bytes[at - 1] != '\r')) return at;
    if (ReferenceNeedleAt(bytes, at, needle)) return at;
  }
  return bytes.size();
}

std::size_t ReferenceLineByte(std::string_view bytes, std::size_t from) {
  const std::size_t at = bytes.find_first_of(std::string_view("\r\n\0\x1A", 4), from);
  return at == std::string_view::npos ? bytes.size() : at;
}

std::size_t ReferenceLastCarriageReturn(std::string_view bytes, std::size_t from) {
  const std::size_t at = bytes.rfind('\r');
  return at == std::string_view::npos || at < from ? bytes.size() : at;
}

// Needles whose probe byte the scan takes from different places: the tails'
// last common place (the markers), an earlier place because the last one's
// bytes share their low four bits ('q' and 'a'), the start because the tails
// differ in too many ways, the start because the tails hold bytes from 80h
// up, and none at all; and a long start and many tails, and more tails than
// the scan sorts by the probe byte's value (it then tries them all at a hit).
constexpr std::string_view kNibbleTails[] = {"xq", "xa"};
constexpr std::string_view kManyTails[] = {"c1", "d2", "e3", "f4"};
constexpr std::string_view kHighTails[] = {"\xE9t\xE9", "r"};
constexpr std::string_view kHighOnlyTails[] = {"\xE0"};
constexpr std::string_view kEmptyTail[] = {""};
constexpr std::string_view kAfterLongStart[] = {"ntered ", "", "x"};
constexpr std::string_view kFiveTails[] = {"1", "22", "333", "4444", "55555"};
const std::vector<std::string> kWideTailTexts = [] {
  std::vector<std::string> texts;
  for (int i = 0; i <= static_cast<int>(NeedleProbe::kMostListedTails); ++i) {
    std::string text = "z";
    text += std::to_string(i);
    text += '!';
    texts.push_back(text);
  }
  return texts;
}();
const std::vector<std::string_view> kWideTails(kWideTailTexts.begin(), kWideTailTexts.end());
const Needle kScanNeedles[] = {
    kNeedle,
    {"ab", kNibbleTails},
    {"ab", kManyTails},
    {"] You", kHighTails},
    {"\xC3\xA9", kHighOnlyTails},
    {"] Y", kEmptyTail},
    {"] You have e", kAfterLongStart},
    {"cd", kFiveTails},
    {"ab", kWideTails},
};

// Random bytes made of those needles, whole, in pieces and with one byte
// changed, line ends, NULs, marks and runs of plain text long enough for
// whole vector steps.
std::string RandomBuffer(std::mt19937& random) {
  static const std::vector<std::string> pieces = [] {
    std::vector<std::string> made = {
        "\r\n", "\r\n", "\r", "\n", std::string(1, '\0'), "\x1A",
        "e",    ",",    "c",  "l",  std::string(40, 'p'), std::string(100, 'q')};
    for (const Needle& needle : kScanNeedles) {
      made.emplace_back(needle.start);
      made.emplace_back(needle.start.substr(0, needle.start.size() - 1));
      for (std::string_view tail : needle.tails) {
        const std::string whole = std::string(needle.start) + std::string(tail);
        made.push_back(whole);
        made.emplace_back(tail);
        made.emplace_back(tail.substr(0, tail.size() / 2));
        // Near misses: the needle with one byte changed.
        for (std::size_t at = 1; at < whole.size(); ++at) {
          made.push_back(whole);
          made.back()[at] = '#';
        }
      }
    }
    return made;
  }();
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> count(1, 40);
  std::string buffer;
  for (int n = count(random); n > 0; --n) buffer += pieces[pick(random)];
  return buffer;
}

// Each scan width against the definitions: the widest the processor has is
// the one a run takes, and every narrower one takes the ends of buffers.
class ScanWidthTest : public ::testing::TestWithParam<ScanWidth> {
 protected:
  void SetUp() override {
    if (GetParam() > WidestScanWidth()) GTEST_SKIP() << "this processor has no such vector steps";
    LimitScanWidth(GetParam());
  }
  void TearDown() override { LimitScanWidth(WidestScanWidth()); }
};

TEST_P(ScanWidthTest, FindLineStopKeepsToItsDefinition) {
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    const std::string buffer = RandomBuffer(random);
    // Every start, and ends cut anywhere: a cut tail, a cut vector step.
    const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, buffer.size())(random);
    for (const std::string_view bytes :
         {std::string_view(buffer), std::string_view(buffer).substr(0, cut)}) {
      for (const Needle& needle : kScanNeedles) {
        for (std::size_t from = 0; from <= bytes.size(); ++from) {
          ASSERT_EQ(FindLineStop(bytes.data(), from, bytes.size(), needle),
                    ReferenceLineStop(bytes, from, needle))
              << ::testing::PrintToString(std::string(bytes)) << " from " << from << ", needle "
              << ::testing::PrintToString(std::string(needle.start));
        }
      }
    }
  }
}

TEST_P(ScanWidthTest, FindLineByteAndFindLastCarriageReturnKeepToTheirDefinitions) {
  std::mt19937 random(8);
  for (int i = 0; i < 300; ++i) {
    const std::string bytes = RandomBuffer(random);
    for (std::size_t from = 0; from <= bytes.size(); ++from) {
      ASSERT_EQ(FindLineByte(bytes.data(), from, bytes.size()), ReferenceLineByte(bytes, from))
          << ::testing::PrintToString(bytes) << " from " << from;
      ASSERT_EQ(FindLastCarriageReturn(bytes.data(), from, bytes.size()),
                ReferenceLastCarriageReturn(bytes, from))
          << ::testing::PrintToString(bytes) << " from " << from;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, ScanWidthTest,
                         ::testing::Values(ScanWidth::kBytes, ScanWidth::kSse2, ScanWidth::kAvx2,
                                         ScanWidth::kAvx512, ScanWidth::kAvx512Vbmi),
                         [](const ::testing::TestParamInfo<ScanWidth>& info) {
                           switch (info.param) {
                             case ScanWidth::kBytes:
                               return "ByteByByte";
                             case ScanWidth::kSse2:
                               return "Sse2";
                             case ScanWidth::kAvx2:
                               return "Avx2";
                             case ScanWidth::kAvx512:
                               return "Avx512";
                             case ScanWidth::kAvx512Vbmi:
                               return "Avx512Vbmi";
                           }
                           return "Unknown";
                         });

struct Reading {
  std::vector<std::string> lines;
  int failure = 0;
  int reads = 0;
};

// A host that lets files be read ahead on other threads.
class ThreadedFake : public FakePlatform {
 public:
  bool MayReadOnAnyThread(FileHandle) override { return true; }
};

enum class Way { kEveryLine, kSkipping, kSkippingReadAhead };

Reading ReadAll(FakePlatform& fake, std::size_t blockSize, Way way) {
  // The files go first: with them the helpers that may still read.
  auto files = std::make_optional<TextFiles>(fake, blockSize);
  Reading reading;
  const bool skipping = way != Way::kEveryLine;
  reading.failure = FailureOf([&] {
    files->OpenChannel("LOG.TXT", 1, ChannelMode::kRead);
    if (way == Way::kSkippingReadAhead) {
      EXPECT_TRUE(files->StartReadAhead(1, kNeedle));
    }
    std::string line;
    while (!files->AtEndOfInput(1)) {
      if (skipping) {
        files->SkipLinesWithout(1, kNeedle);
        if (files->AtEndOfInput(1)) break;
      }
      files->ReadLine(1, line);
      reading.lines.push_back(line);
    }
  });
  files.reset();
  reading.reads = fake.calls.reads;
  return reading;
}

std::string RandomFile(std::mt19937& random) {
  static const std::vector<std::string> pieces = {testing::LogLinePrefix(),
                                                  "] You",
                                                  "r location is ",
                                                  " have entered ",
                                                  " say,",
                                                  "hit a gnoll.",
                                                  "] Yo",
                                                  "u",
                                                  "\r\n",
                                                  "\r\n",
                                                  "\r\n",
                                                  "\r",
                                                  "\n",
                                                  std::string(1, '\0'),
                                                  "\x1A",
                                                  "] You say, \"BEGIN PATH\"",
                                                  "x"};
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> count(0, 400);
  std::string file;
  const int n = count(random);
  for (int i = 0; i < n; ++i) {
    std::string piece = pieces[pick(random)];
    if (piece == "\x1A" && random() % 8 != 0) continue;  // a mark now and then
    if (piece == "x" && random() % 40 == 0) piece = std::string(16000 + random() % 20000, 'x');
    file += piece;
  }
  return file;
}

// In order, a part of all lines, with every line that holds the needle.
void ExpectPartOf(const Reading& all, const Reading& part) {
  std::size_t next = 0;
  for (const std::string& line : part.lines) {
    while (next < all.lines.size() && all.lines[next] != line) {
      ASSERT_FALSE(HoldsNeedle(all.lines[next])) << "skipped: " << all.lines[next];
      ++next;
    }
    ASSERT_LT(next, all.lines.size()) << "a line reading never gives: " << line;
    ++next;
  }
  for (; next < all.lines.size(); ++next) {
    ASSERT_FALSE(HoldsNeedle(all.lines[next])) << "skipped: " << all.lines[next];
  }
}

TEST(SkipLinesWithout, GivesThePartOfTheLinesThatMatters) {
  std::mt19937 random(20261222);
  const int files = 1500;
  std::size_t linesRead = 0;
  std::size_t linesReadSkipping = 0;
  for (int i = 0; i < files; ++i) {
    const std::string bytes = RandomFile(random);
    for (std::size_t blockSize : {7u, 64u, 4096u, 65536u}) {
      FakePlatform fake;
      fake.SetFile("C:\\WORK\\LOG.TXT", bytes);
      const Reading all = ReadAll(fake, blockSize, Way::kEveryLine);
      fake.calls = {};
      const Reading some = ReadAll(fake, blockSize, Way::kSkipping);
      SCOPED_TRACE("file " + std::to_string(i) + ", block size " + std::to_string(blockSize));
      ASSERT_EQ(some.failure, all.failure);
      if (i % 10 == 0) {
        ThreadedFake threaded;
        threaded.SetFile("C:\\WORK\\LOG.TXT", bytes);
        const Reading ahead = ReadAll(threaded, blockSize, Way::kSkippingReadAhead);
        ASSERT_EQ(ahead.failure, some.failure);
        ExpectPartOf(all, ahead);
        if (HasFatalFailure()) return;
      }
      // Nothing read beyond what reading takes: not past an end-of-file mark.
      ASSERT_EQ(some.reads, all.reads);
      if (blockSize == 65536) {
        linesRead += all.lines.size();
        linesReadSkipping += some.lines.size();
      }
      ExpectPartOf(all, some);
      if (HasFatalFailure()) return;
    }
  }
  // And skipping does skip, though these files hold many NULs and lone line
  // ends, whose lines are left to reading.
  EXPECT_LT(linesReadSkipping, linesRead / 2) << linesReadSkipping << " of " << linesRead;
}

TEST(SkipLinesWithout, PassesOverPlainLinesAndStopsAtTheNeedle) {
  FakePlatform fake;
  const std::string plain = "(1)[T] You hit a gnoll.\r\n(1)[T] Somebody shouts, \"LFG\"\r\n";
  fake.SetFile("C:\\WORK\\LOG.TXT", plain + plain + "(1)[T] You have entered Qeynos.\r\n" + plain);
  TextFiles files(fake);
  files.OpenChannel("LOG.TXT", 1, ChannelMode::kRead);
  files.SkipLinesWithout(1, kNeedle);
  std::string line;
  files.ReadLine(1, line);
  EXPECT_EQ(line, "(1)[T] You have entered Qeynos.");
  files.SkipLinesWithout(1, kNeedle);
  EXPECT_TRUE(files.AtEndOfInput(1));
}

TEST(SkipLinesWithout, LeavesATooLongLineToReading) {
  FakePlatform fake;
  fake.SetFile("C:\\WORK\\LOG.TXT",
               "a\r\n" + std::string(32767, 'x') + "\r\n(1)[T] You have entered Qeynos.\r\nb\r\n");
  TextFiles files(fake, 1 << 20);
  files.OpenChannel("LOG.TXT", 1, ChannelMode::kRead);
  EXPECT_EQ(FailureOf([&] {
              std::string line;
              while (!files.AtEndOfInput(1)) {
                files.SkipLinesWithout(1, kNeedle);
                files.ReadLine(1, line);
              }
            }),
            kIllegalFunctionCall);
}

}  // namespace
}  // namespace cartrix::host
