// The split of a fuzz input into seeded files and the log.
#include "fuzz_input.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace cartrix::fuzz {
namespace {

using Files = std::map<std::string, std::string>;

TEST(SplitInputTest, SeedBlocksThenTheLog) {
  struct Case {
    std::string input;
    Files seeded;
    std::string log;
  };
  const Case cases[] = {
      {"", {}, ""},
      {"You have entered Qeynos.\r\n", {}, "You have entered Qeynos.\r\n"},
      {"@@ QEYNOS.TXT\nL  1\r\n@@\nlog", {{"QEYNOS.TXT", "L  1\r\n"}}, "log"},
      // Unended bytes, an empty file, and two blocks.
      {"@@ a.txt\nOLD@@\n@@ b.txt\n@@\nlog", {{"a.txt", "OLD"}, {"b.txt", ""}}, "log"},
      // A later block of the same name wins; 1Ah bytes are dropped.
      {"@@ a\nx@@\n@@ a\ny\x1Az@@\n", {{"a", "yz"}}, ""},
      // Names the harness does not take are skipped, the log follows.
      {"@@ ../x\n1@@\n@@ a/b\n2@@\n@@ ..\n3@@\n@@ \n4@@\n@@ cartrixq.tmp\n5@@\nlog", {}, "log"},
      {"@@ tab\there\n1@@\nlog", {}, "log"},
      {"@@ " + std::string(101, 'n') + "\n1@@\nlog", {}, "log"},
      // A block without its end is the log.
      {"@@ a.txt\nOLD", {}, "@@ a.txt\nOLD"},
      {"@@ a.txt", {}, "@@ a.txt"},
      {"x@@ a.txt\nOLD@@\n", {}, "x@@ a.txt\nOLD@@\n"},
  };
  for (const Case& c : cases) {
    const FuzzInput split = SplitInput(c.input);
    EXPECT_EQ(split.seeded, c.seeded) << c.input;
    EXPECT_EQ(split.log, c.log) << c.input;
  }
}

}  // namespace
}  // namespace cartrix::fuzz
