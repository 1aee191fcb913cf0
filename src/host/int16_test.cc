// Checked 16-bit arithmetic: results inside -32768 .. 32767 come out exact,
// anything outside raises failure 6.
#include "host/int16.h"

#include <gtest/gtest.h>

#include <functional>

#include "host/testing/failure_of.h"

namespace cartrix::host {
namespace {

TEST(Int16Test, ArithmeticInsideTheRange) {
  // The sums here land exactly on a limit, which must still pass: the check refuses only values
  // below -32768 or above 32767.
  EXPECT_EQ((Int16(32766) + Int16(1)).value(), 32767);
  EXPECT_EQ((Int16(-32767) - Int16(1)).value(), -32768);
  EXPECT_EQ((Int16(-5) + Int16(3)).value(), -2);
  EXPECT_EQ((-Int16(32767)).value(), -32767);
  Int16 counter = 32766;
  EXPECT_EQ((++counter).value(), 32767);
  counter = -32767;
  EXPECT_EQ((--counter).value(), -32768);
  Int16 sum = 100;
  sum += Int16(-250);
  EXPECT_EQ(sum.value(), -150);
  sum -= Int16(-150);
  EXPECT_EQ(sum.value(), 0);
}

TEST(Int16Test, LeavingTheRangeRaisesOverflow) {
  const struct {
    const char* what;
    // Each step is wrapped in a function so that its failure is raised inside FailureOf, not while
    // the table is being built.
    std::function<void()> step;
  } kCases[] = {
      {"32767 + 1", [] { (void)(Int16(32767) + Int16(1)); }},
      {"-32768 - 1", [] { (void)(Int16(-32768) - Int16(1)); }},
      {"-(-32768)", [] { (void)(-Int16(-32768)); }},
      {"-32768 + -32768", [] { (void)(Int16(-32768) + Int16(-32768)); }},
      {"0 - -32768", [] { (void)(Int16(0) - Int16(-32768)); }},
      {"++32767",
       [] {
         Int16 n = 32767;
         ++n;
       }},
      {"--(-32768)",
       [] {
         Int16 n = -32768;
         --n;
       }},
      {"+= past the top",
       [] {
         Int16 n = 30000;
         // Both operands fit; the sum, 32768, is one past the top, so the failure comes from the
         // addition and not from constructing 2768.
         n += Int16(2768);
       }},
      {"-= past the bottom",
       [] {
         Int16 n = -30000;
         // -30000 - 2769 is -32769, one below the bottom.
         n -= Int16(2769);
       }},
      {"construct 32768",
       [] {
         Int16 n(32768);
         (void)n;
       }},
      {"construct -32769",
       [] {
         Int16 n(-32769);
         (void)n;
       }},
  };
  for (const auto& c : kCases) EXPECT_EQ(FailureOf(c.step), kOverflow) << c.what;
}

TEST(Int16Test, FailedStepLeavesTheValueAlone) {
  Int16 n = 32767;
  // The increment builds the checked sum 32768 before it assigns, so the failure leaves n
  // unwritten.
  EXPECT_EQ(FailureOf([&] { ++n; }), kOverflow);
  EXPECT_EQ(n.value(), 32767);
}

TEST(Int16Test, Comparisons) {
  // The two ends of the range differ by 65535, more than an Int16 holds, so ordering must compare
  // the values and not subtract them as Int16.
  EXPECT_LT(Int16(-32768), Int16(32767));
  EXPECT_EQ(Int16(-1), Int16(-1));
  EXPECT_GT(Int16(0), Int16(-1));
}

}  // namespace
}  // namespace cartrix::host
