// The whole-records check accepts records and rejects their parts.
#include "whole_records.h"

#include <gtest/gtest.h>

namespace cartrix::tests {
namespace {

TEST(WholeRecordsTest, AcceptsRecordsAndRejectsTheirParts) {
  EXPECT_TRUE(WholeRecords(""));
  // The second record's label holds LF CR LF. Ending it at the first CR LF would leave x, which
  // starts no record, so only the later CR LF makes the whole text valid.
  EXPECT_TRUE(
      WholeRecords("L  1,  3,  2, -4,  6,  5,  240,  160,  0\r\n"
                   "P  1,  1D+16, -1.5D-02, 80, 200, 80, 3, Zone to\n\r\nx\r\n"
                   "P  0,  0,  0, 128, 127, 129, 1, \r\n"));
  EXPECT_TRUE(WholeRecords("P  0,  0,  0, 128, 127, 129, 1, a\n\r\n"));
  EXPECT_FALSE(WholeRecords("L  1,  3,  2, -4,  6,  5,  240,  160,  0"));
  EXPECT_FALSE(WholeRecords("L  1,  3,  2, -4,  6,  5,  240,  160,  256\r\n"));
  // Eight numbers, where the L records accepted above have nine.
  EXPECT_FALSE(WholeRecords("L  1,  3,  2, -4,  6,  240,  160,  0\r\n"));
  // One whole record does not excuse the cut one after it.
  EXPECT_FALSE(WholeRecords("L  1,  3,  2,  4,  6,  5,  240,  160,  0\r\nL  1,  3"));
  EXPECT_FALSE(WholeRecords("P  0,  0,  0, 128, 127, 129, 1, a\rb\r\n"));
  EXPECT_FALSE(WholeRecords("P  0,  0,  0, 128, 127, 129, 1, a\x1A\r\n"));
  EXPECT_FALSE(WholeRecords("P  0,  0,  0, 1, 2, 3, 4, a\r\n"));
  // One blank after P instead of two.
  EXPECT_FALSE(WholeRecords("P 0,  0,  0, 128, 127, 129, 1, a\r\n"));
}

}  // namespace
}  // namespace cartrix::tests
