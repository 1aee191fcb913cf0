// Number reading and writing: the forms map files hold and the bytes written.
#include "mapfile/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace cartrix::mapfile {
namespace {

// Runs the number functions over tables of inputs and exact results, then writes doubles and reads
// them back. The reading cases go through ReadNumber, so they cover both its short path and the
// forms it hands on to ReadAnyNumber.
struct ReadCase {
  std::string text;
  bool read;
  double value;
  std::string rest;  // what follows the number
};

TEST(ReadNumber, ReadsTheFormsOfMapFiles) {
  // The numbers of 16 and 18 digits are there for the handover: the short path stops after 15
  // digits, sees another one and starts again in ReadAnyNumber.
  const ReadCase cases[] = {
      {"812", true, 812, ""},
      {"-19,", true, -19, ","},
      {"+7 ", true, 7, " "},
      {"0", true, 0, ""},
      {"12.5", true, 12.5, ""},
      {"-.25", true, -0.25, ""},
      {"5.", true, 5, ""},
      {"1D+16", true, 1e16, ""},
      {"1.5D+16,", true, 1.5e16, ","},
      {"9.999999999999999D-02", true, 0.09999999999999999, ""},
      {"2e3", true, 2000, ""},
      {"1d2", true, 100, ""},
      {"7E", true, 7, "E"},  // an exponent letter without digits is no exponent
      {"7D+x", true, 7, "D+x"},
      {"123456789012345678", true, 123456789012345678.0, ""},  // beyond the whole-number path
      {"1234567890123456", true, 1234567890123456.0, ""},
      {"-", false, 0, "-"},
      {".", false, 0, "."},
      {"", false, 0, ""},
      {"abc", false, 0, "abc"},
      {" 5", false, 0, " 5"},  // blanks are the caller's
      {"1E400", false, 0, "1E400"},
  };
  for (const ReadCase& c : cases) {
    std::string_view text = c.text;
    double value = -42;
    EXPECT_EQ(ReadNumber(text, value), c.read) << c.text;
    // A failed read is held only to leaving the text as it was; value is compared on success
    // alone.
    if (c.read) {
      EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_EQ(text, c.rest) << c.text;
  }
}

struct WriteCase {
  double value;
  std::string text;
};

TEST(AppendNumber, WritesTheShortestTextThatReadsBack) {
  const WriteCase cases[] = {
      {812, "812"},
      {-812, "-812"},
      {0, "0"},
      {-0.0, "0"},
      {0.5, "0.5"},
      {-1234.56, "-1234.56"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {999999999999999, "999999999999999"},
      {1e-5, "1e-05"},
  };
  for (const WriteCase& c : cases) {
    // The "x" shows that the function appends and does not replace what out held.
    std::string out = "x";
    AppendNumber(out, c.value);
    EXPECT_EQ(out, "x" + c.text) << c.text;
  }
}

TEST(AppendNumber, ReadsBackAsTheSameDouble) {
  // Picked for the edges: a fraction without an exact decimal form, a very large value, the
  // smallest double above zero in size, and 1e15 + 0.5, which lies past the whole-number path.
  for (const double value : {1.0 / 3, -2.0 / 3, 123456.789, 1e300, -4.9e-324, 1e15 + 0.5}) {
    std::string out;
    AppendNumber(out, value);
    std::string_view text = out;
    double back = 0;
    ASSERT_TRUE(ReadNumber(text, back)) << out;
    EXPECT_EQ(back, value) << out;
  }
}

struct FixedCase {
  double value;
  int decimals;
  std::string text;
};

TEST(AppendFixed, RoundsAndDropsTrailingZeros) {
  // Halves go away from zero: -853.25 with 1 decimal is -8532.5 units, rounded to -8533. The value
  // 1e16 is too large for the units path and checks that the general branch keeps the zeros of a
  // whole number.
  const FixedCase cases[] = {
      {12.5, 2, "12.5"},  {-3.0001, 2, "-3"},    {0.0042, 3, "0.004"},
      {-0.0004, 3, "0"},  {1234.5, 0, "1235"},   {-1235.5, 0, "-1236"},
      {100, 3, "100"},    {0.1 + 0.2, 5, "0.3"}, {-853.25, 1, "-853.3"},
      {0.007, 2, "0.01"}, {-0.05, 1, "-0.1"},    {1e16, 0, "10000000000000000"},
  };
  for (const FixedCase& c : cases) {
    std::string out;
    AppendFixed(out, c.value, c.decimals);
    EXPECT_EQ(out, c.text) << c.value << " with " << c.decimals;
  }
}

}  // namespace
}  // namespace cartrix::mapfile
