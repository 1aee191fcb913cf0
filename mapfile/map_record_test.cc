// The record grammar: what is a record, what its fields hold, and the lines
// that are none.
#include "mapfile/map_record.h"

#include <gtest/gtest.h>

#include <string>

namespace cartrix::mapfile {
namespace {

TEST(ParseMapRecord, ReadsSegmentsAsCartrixAndOtherToolsWriteThem) {
  const std::string lines[] = {
      "L  812,  42, -19,  846,  42.5, -19,  0,  0,  255",  // as Cartrix writes them
      "L 812,42,-19,846,42.5,-19,0,0,255",                 // no blanks
      "L\t812 , 42 ,-19, 846,42.5 , -19 , 0, 0, 255  ",    // tabs and blanks anywhere
      "  L 812, 42, -19, 846, 42.5, -19, 0, 0, 255",       // indented
      "L812, 42, -19, 846, 42.5, -19, 0, 0, 255",          // no blank after the letter
  };
  for (const std::string& line : lines) {
    MapRecord record;
    ASSERT_TRUE(ParseMapRecord(line, record)) << line;
    EXPECT_EQ(record.kind, MapRecord::Kind::kSegment) << line;
    EXPECT_EQ(record.from.x, 812) << line;
    EXPECT_EQ(record.from.z, 42) << line;
    EXPECT_EQ(record.from.height, -19) << line;
    EXPECT_EQ(record.to.x, 846) << line;
    EXPECT_EQ(record.to.z, 42.5) << line;
    EXPECT_EQ(record.to.height, -19) << line;
    EXPECT_EQ(record.colour, (Colour{0, 0, 255})) << line;
  }
}

TEST(ParseMapRecord, ReadsHugeValuesInTheExponentForm) {
  MapRecord record;
  ASSERT_TRUE(ParseMapRecord("L  1D+16, -1.5D+16,  0,  1,  2,  3,  240,  160,  0", record));
  EXPECT_EQ(record.from.x, 1e16);
  EXPECT_EQ(record.from.z, -1.5e16);
  EXPECT_EQ(record.colour, (Colour{240, 160, 0}));
}

struct LabelCase {
  std::string line;
  std::string label;
  int size;
};

TEST(ParseMapRecord, LabelsRunToTheEndOfTheLine) {
  const LabelCase cases[] = {
      {"P  791,  61, -20, 128, 127, 129, 1, Harbor Bank", "Harbor Bank", 1},
      {"P 1,2,3,80,200,80,3,Zone to Antonica", "Zone to Antonica", 3},
      {"P 1, 2, 3, 0, 0, 0, 2, Docks, north side, by the crates",
       "Docks, north side, by the crates", 2},
      {"P 1, 2, 3, 0, 0, 0, 1,   padded   ", "padded", 1},
      {"P 1, 2, 3, 0, 0, 0, 1, ", "", 1},  // an empty label, as Cartrix writes one
      {"P 1, 2, 3, 0, 0, 0, 1", "", 1},    // no label field at all
      {"P 1, 2, 3, 0, 0, 0, 1,,", ",", 1},
      {"P 1, 2, 3, 0, 0, 0, 0, small", "small", 1},  // sizes kept to 1-3
      {"P 1, 2, 3, 0, 0, 0, 7, big", "big", 3},
      {"P 1, 2, 3, 0, 0, 0, 2.4, rounded", "rounded", 2},
  };
  for (const LabelCase& c : cases) {
    MapRecord record;
    ASSERT_TRUE(ParseMapRecord(c.line, record)) << c.line;
    EXPECT_EQ(record.kind, MapRecord::Kind::kLabel) << c.line;
    EXPECT_EQ(record.label, c.label) << c.line;
    EXPECT_EQ(record.size, c.size) << c.line;
  }
}

TEST(ParseMapRecord, LabelPointAndColour) {
  MapRecord record;
  ASSERT_TRUE(ParseMapRecord("P -1053, 2290, 15, 80, 200, 80, 3, Bell Tower", record));
  EXPECT_EQ(record.from.x, -1053);
  EXPECT_EQ(record.from.z, 2290);
  EXPECT_EQ(record.from.height, 15);
  EXPECT_EQ(record.colour, (Colour{80, 200, 80}));
}

TEST(ParseMapRecord, KeepsColourValuesToTheirRange) {
  MapRecord record;
  ASSERT_TRUE(ParseMapRecord("L 0, 0, 0, 1, 1, 1, -5, 300, 127.6", record));
  EXPECT_EQ(record.colour, (Colour{0, 255, 128}));
}

TEST(ParseMapRecord, RefusesLinesThatAreNoRecords) {
  const std::string lines[] = {
      "",
      "   ",
      "# a comment",
      "L 1, 2, 3, 4, 5, 6, 7, 8",              // a colour value short
      "L 1, 2, 3, 4, 5, 6, 7, 8, 9, 10",       // one too many
      "L 1, 2, 3, 4, 5, 6, 7, 8, 9 trailing",  // something after the record
      "L 1 2 3 4 5 6 7 8 9",                   // no commas
      "L 1,, 3, 4, 5, 6, 7, 8, 9",
      "L 1, x, 3, 4, 5, 6, 7, 8, 9",
      "l 1, 2, 3, 4, 5, 6, 7, 8, 9",  // records are upper case
      "P 1, 2, 3, 4, 5, 6",           // no size
      "P 1, 2, 3, 4, 5, 6, 1 label",  // no comma before the label
      "Q 1, 2, 3",
      "L 1E301, 2, 3, 4, 5, 6, 7, 8, 9",  // beyond any map
  };
  for (const std::string& line : lines) {
    MapRecord record;
    EXPECT_FALSE(ParseMapRecord(line, record)) << line;
  }
}

TEST(IsBlankLine, OnlyBlanksAndTabs) {
  EXPECT_TRUE(IsBlankLine(""));
  EXPECT_TRUE(IsBlankLine(" \t "));
  EXPECT_FALSE(IsBlankLine(" x"));
  EXPECT_FALSE(IsBlankLine("\x1A"));
}

}  // namespace
}  // namespace cartrix::mapfile
