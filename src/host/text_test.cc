// The text helpers: positions count from 1, a search that finds nothing gives
// 0, and a position before the first character or a negative count raises
// failure 5.
#include "host/text.h"

#include <gtest/gtest.h>

#include "host/testing/failure_of.h"

namespace cartrix::host {
namespace {

// Checks the helpers with literal texts, by tables for Mid and Find, where a failing row prints
// its input. The plain int positions turn into Int16 at the call. Failures are checked through
// FailureOf, which runs a lambda and gives the number raised in it.
TEST(TextTest, Mid) {
  const struct {
    const char* text;
    int start, count;
    const char* piece;
  } kCases[] = {
      {"abcdef", 1, 3, "abc"}, {"abcdef", 3, 2, "cd"}, {"abcdef", 5, 10, "ef"},
      {"abcdef", 6, 1, "f"},   {"abcdef", 7, 1, ""},   {"abcdef", 200, 5, ""},
      {"abcdef", 2, 0, ""},    {"", 1, 4, ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Mid(c.text, c.start, c.count), c.piece) << c.text << " " << c.start << " " << c.count;
  }
}

TEST(TextTest, MidToEnd) {
  EXPECT_EQ(MidToEnd("abcdef", 1), "abcdef");
  EXPECT_EQ(MidToEnd("abcdef", 4), "def");
  EXPECT_EQ(MidToEnd("abcdef", 6), "f");
  // Position 7 is offset 6, equal to the size: empty text, not a failure.
  EXPECT_EQ(MidToEnd("abcdef", 7), "");
  EXPECT_EQ(MidToEnd("", 3), "");
}

TEST(TextTest, BadPositionsAndCountsRaiseIllegalFunctionCall) {
  EXPECT_EQ(FailureOf([] { (void)Mid("abc", 0, 1); }), kIllegalFunctionCall);
  EXPECT_EQ(FailureOf([] { (void)Mid("abc", -3, 1); }), kIllegalFunctionCall);
  EXPECT_EQ(FailureOf([] { (void)Mid("abc", 1, -1); }), kIllegalFunctionCall);
  // Start 5 lies beyond the empty text, which alone would give an empty piece; the negative count
  // must be checked before that way out.
  EXPECT_EQ(FailureOf([] { (void)Mid("", 5, -1); }), kIllegalFunctionCall);
  EXPECT_EQ(FailureOf([] { (void)MidToEnd("abc", 0); }), kIllegalFunctionCall);
  EXPECT_EQ(FailureOf([] { (void)Find(0, "abc", "a"); }), kIllegalFunctionCall);
}

// In "a, b, c" the pattern stands at 2 and 5. Start 3 is already past the first match and gives 5,
// start 5 finds the match it stands on, and start 6 finds none.
TEST(TextTest, Find) {
  const struct {
    int start;
    const char* text;
    const char* pattern;
    int position;
  } kCases[] = {
      {1, "] You say, \"BEGIN ", "BEGIN ", 13},
      {1, "a, b, c", ", ", 2},
      {3, "a, b, c", ", ", 5},
      {5, "a, b, c", ", ", 5},
      {6, "a, b, c", ", ", 0},
      {1, "a, b, c", ";", 0},
      {1, "abc", "abcd", 0},
      {40, "abc", "c", 0},
      {1, "Zone", "zone", 0},  // letter case minded
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Find(c.start, c.text, c.pattern).value(), c.position) << c.text << " / " << c.pattern;
  }
}

TEST(TextTest, UpperCaseFoldsOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("Begin outline, Color 1 2 3"), "BEGIN OUTLINE, COLOR 1 2 3");
  // The brace, backquote and at sign border the letter ranges in ASCII, so a range test off by one
  // would change them.
  EXPECT_EQ(UpperCase("\xe4\xb5z{`@"), "\xe4\xb5Z{`@");
}

TEST(TextTest, TrimBlanksRemovesOnlyCode32) {
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  EXPECT_EQ(TrimBlanks("\ta\t"), "\ta\t");
  // The first loop removes everything; the second must then stop at the empty text.
  EXPECT_EQ(TrimBlanks("    "), "");
  EXPECT_EQ(TrimBlanks(""), "");
}

TEST(TextTest, LengthCountsBytes) {
  EXPECT_EQ(Length("").value(), 0);
  EXPECT_EQ(Length("1,234.5").value(), 7);
  // One more than the largest Int16, 32,767.
  EXPECT_EQ(FailureOf([] { (void)Length(std::string(32768, 'x')); }), kOverflow);
}

}  // namespace
}  // namespace cartrix::host
