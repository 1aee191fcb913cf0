// The lines of a child's output, however its writes cut them.
#include "system_services.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace cartrix::view {
namespace {

// Feeds one text to OutputLines in 200 random divisions and expects the same five lines each time,
// including the empty one and the last one, which Finish hands over.
TEST(OutputLines, AreTheSameWhereverTheReadsCutThem) {
  const std::string output = "first\r\nsecond\n\nCR alone\r stays\r\nlast without end";
  const std::vector<std::string> expected{"first", "second", "", "CR alone\r stays", "last without end"};
  std::mt19937 random(18);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::string> lines;
    OutputLines splitter([&](std::string_view line) { lines.emplace_back(line); });
    for (std::size_t at = 0; at < output.size();) {
      // Pieces of 1 to 6 bytes can also part a CR from its LF; substr shortens the last one.
      const std::size_t size = 1 + random() % 6;
      splitter.Feed(std::string_view(output).substr(at, size));
      at += size;
    }
    splitter.Finish();
    ASSERT_EQ(lines, expected) << "round " << round;
  }
}

}  // namespace
}  // namespace cartrix::view
