// Skipping lines must change nothing but speed: reading a file with
// SkipLinesWithout between the reads gives, in order, a part of the lines
// that reading every line gives, with every line that holds the needle among
// them, and the same failure where a line is too long. Checked on random
// files full of line ends, NULs, end-of-file marks, long lines and needle
// pieces, at several block sizes.
#include "host/line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "host/testing/failure_of.h"
#include "host/testing/fake_platform.h"
#include "host/text_file.h"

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

struct Reading {
  std::vector<std::string> lines;
  int failure = 0;
};

Reading ReadAll(FakePlatform& fake, std::size_t blockSize, bool skipping) {
  TextFiles files(fake, blockSize);
  Reading reading;
  reading.failure = FailureOf([&] {
    files.OpenChannel("LOG.TXT", 1, ChannelMode::kRead);
    std::string line;
    while (!files.AtEndOfInput(1)) {
      if (skipping) {
        files.SkipLinesWithout(1, kNeedle);
        if (files.AtEndOfInput(1)) break;
      }
      files.ReadLine(1, line);
      reading.lines.push_back(line);
    }
  });
  return reading;
}

std::string RandomFile(std::mt19937& random) {
  static const std::vector<std::string> pieces = {"(1354411987)[Sun Dec 02 12:33:07 2012] ",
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

TEST(SkipLinesWithout, GivesThePartOfTheLinesThatMatters) {
  std::mt19937 random(20261222);
  const int files = 1500;
  std::size_t linesRead = 0;
  std::size_t linesReadSkipping = 0;
  for (int i = 0; i < files; ++i) {
    FakePlatform fake;
    const std::string bytes = RandomFile(random);
    fake.SetFile("C:\\WORK\\LOG.TXT", bytes);
    for (std::size_t blockSize : {7u, 64u, 4096u, 65536u}) {
      const Reading all = ReadAll(fake, blockSize, false);
      const Reading some = ReadAll(fake, blockSize, true);
      SCOPED_TRACE("file " + std::to_string(i) + ", block size " + std::to_string(blockSize));
      ASSERT_EQ(some.failure, all.failure);
      if (blockSize == 65536) {
        linesRead += all.lines.size();
        linesReadSkipping += some.lines.size();
      }
      // In order, a part of all lines, with every line that holds the needle.
      std::size_t next = 0;
      for (const std::string& line : some.lines) {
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
