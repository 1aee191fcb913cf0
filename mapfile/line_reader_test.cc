// Line splitting: line ends, the byte order mark, and lines across blocks.
#include "mapfile/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace cartrix::mapfile {
namespace {

// Runs ForEachLine over bytes in memory and compares the collected lines with a list. The helper
// also checks for every test that the stream ends without failure and that numbers rise by one
// from 1. It copies each line, because the view points into a buffer that is reused. The file
// variant is tested only for a path that cannot be opened.
std::vector<std::string> Lines(const std::string& bytes) {
  std::istringstream stream(bytes);
  std::vector<std::string> lines;
  EXPECT_TRUE(ForEachLine(stream, [&](std::uint64_t number, std::string_view line) {
    EXPECT_EQ(number, lines.size() + 1);
    lines.emplace_back(line);
  }));
  return lines;
}

using List = std::vector<std::string>;

TEST(ForEachLine, SplitsAtLfAndTakesTheCrBeforeItAlong) {
  EXPECT_EQ(Lines("a\r\nb\nc\r\n"), (List{"a", "b", "c"}));
  EXPECT_EQ(Lines("a\r\n\r\n\nb"), (List{"a", "", "", "b"}));  // the last line needs no end
  EXPECT_EQ(Lines("a\rb\r\r\n"), (List{"a\rb\r"}));            // only the CR before the LF goes
  EXPECT_EQ(Lines("last\r"), (List{"last"}));
  EXPECT_EQ(Lines(""), (List{}));
  // A lone LF ends one empty line, while an empty stream has no line at all.
  EXPECT_EQ(Lines("\n"), (List{""}));
}

TEST(ForEachLine, DropsAByteOrderMarkBeforeTheFirstLineOnly) {
  EXPECT_EQ(Lines("\xEF\xBB\xBFL 1\r\n\xEF\xBB\xBFL 2"), (List{"L 1", "\xEF\xBB\xBFL 2"}));
}

TEST(ForEachLine, LinesLongerThanABlockAndLinesAcrossBlocksComeWhole) {
  // Longer than three blocks of 65536 bytes (196608), so the carried part must grow over several
  // reads.
  const std::string longLine(200000, 'x');
  std::string bytes;
  List expected;
  // These lines come to about 275,000 bytes, more than four blocks, and their varying lengths let
  // block ends fall inside lines.
  for (int i = 0; i < 5000; ++i) {
    expected.push_back("L " + std::to_string(i) +
                       std::string(static_cast<std::size_t>(i % 97), 'y'));
    bytes += expected.back() + (i % 2 ? "\r\n" : "\n");
  }
  expected.push_back(longLine);
  bytes += longLine + "\r\n";
  expected.push_back("end");
  bytes += "end";
  EXPECT_EQ(Lines(bytes), expected);
}

TEST(ForEachLineOfFile, AFileThatIsNotThereIsAFailure) {
  bool called = false;
  EXPECT_FALSE(ForEachLineOfFile("no such folder/no such file.txt",
                                 [&](std::uint64_t, std::string_view) { called = true; }));
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace cartrix::mapfile
