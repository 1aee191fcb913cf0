// How a run ends: the report bytes, the exit statuses, the key prompt only
// at a terminal after a failure or a break, and a failing close during the
// ending sequence.
#include "host/ending/run_ending.h"

#include <gtest/gtest.h>

#include <ostream>

#include "host/testing/fake_platform.h"

namespace cartrix::host {
namespace {

// Runs the ending functions against a fake platform and compares output, exit status, key waits,
// file contents and open handles. The parameterised cases share one body, which opens a channel,
// puts a line in it and calls the case's ending through a function pointer. Separate tests cover
// the report format, a close that fails partway, and breaks that are thrown or held. Tests that
// need a host build their own, so no state carries over.
TEST(FailureReport, IsOneLineBetweenLineEnds) {
  EXPECT_EQ(
      FailureReport(Failure{53, {0x1A2B, 0x0042}}),
      "\r\nFile not found in line No line number in module CARTRIX  at address 1A2B:0042\r\n");
  // 200 is not in the catalogue, so the fallback text appears; zero is padded to four digits.
  EXPECT_EQ(FailureReport(Failure{200, {0, 0xFFFF}}),
            "\r\nUnprintable error in line No line number in module CARTRIX  at address "
            "0000:FFFF\r\n");
}

struct EndingCase {
  const char* name;
  bool inputIsConsole, outputIsConsole;
  int (*end)(Host&);
  std::string output;
  int status;
  int keyWaits;
};

// The last CR LF is written after the key wait, so finding it shows that the wait returned.
const std::string kPrompt = "\r\nHit any key to return to system\r\n";
const std::string kReport =
    "\r\nDisk full in line No line number in module CARTRIX  at address 0001:0002\r\n";

int EndNormally(Host& host) { return EndRun(host, 0); }
int EndAfterRefusedRename(Host& host) { return EndRun(host, 1); }
// Building the Failure directly instead of calling Fail fixes the site at 0001:0002, whatever line
// this stands on.
int EndWithFailure(Host& host) { return ReportFatal(host, Failure{kDiskFull, {1, 2}}); }
int EndWithBreak(Host& host) { return ReportBreak(host, 2); }

// GoogleTest finds this by argument-dependent lookup and prints the case name in messages.
void PrintTo(const EndingCase& ending, std::ostream* os) { *os << ending.name; }

class EndingTest : public testing::TestWithParam<EndingCase> {};

TEST_P(EndingTest, GivesItsOutputStatusAndPrompt) {
  const EndingCase& c = GetParam();
  FakePlatform fake;
  fake.inputIsConsole = c.inputIsConsole;
  fake.outputIsConsole = c.outputIsConsole;
  Host host(fake);
  // The flags are copied here, so the fake's must be set first.
  host.console.StartRun();
  host.files.OpenChannel("OUT.TXT", 3, ChannelMode::kWrite);
  host.files.FillTemplate(3, "&", {"kept"});
  EXPECT_EQ(c.end(host), c.status);
  EXPECT_EQ(fake.output, c.output);
  EXPECT_EQ(fake.keyWaits, c.keyWaits);
  // Every ending writes the pending bytes and closes the channels.
  EXPECT_EQ(fake.Contents("C:\\WORK\\OUT.TXT"), "kept\r\n");
  EXPECT_EQ(fake.OpenHandleCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndingTest,
    testing::Values(
        EndingCase{"Normal", true, true, EndNormally, "", 0, 0},
        EndingCase{"RefusedRename", true, true, EndAfterRefusedRename, "", 1, 0},
        EndingCase{"FailureAtTerminal", true, true, EndWithFailure, kReport + kPrompt, 61, 1},
        EndingCase{"FailureInputRedirected", false, true, EndWithFailure, kReport, 61, 0},
        EndingCase{"FailureOutputRedirected", true, false, EndWithFailure, kReport, 61, 0},
        EndingCase{"BreakAtTerminal", true, true, EndWithBreak, "*Break*" + kPrompt, 130, 1},
        EndingCase{"BreakRedirected", false, false, EndWithBreak, "*Break*", 130, 0}),
    [](const testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

TEST(EndingSequence, AFailingCloseIsReportedAndTheOtherChannelsStillClose) {
  FakePlatform fake;
  Host host(fake);
  host.files.OpenChannel("A.TXT", 1, ChannelMode::kWrite);
  host.files.OpenChannel("B.TXT", 2, ChannelMode::kWrite);
  host.files.FillTemplate(1, "&", {"lost"});
  host.files.FillTemplate(2, "&", {"kept"});
  // "lost" and its CR LF need 6 bytes, so a limit of 2 makes the write fall short.
  fake.LimitNextWrite("C:\\WORK\\A.TXT", 2);
  // A normal end whose last bytes do not fit is a failure, not a success.
  EXPECT_EQ(EndRun(host, 0), kDiskFull);
  // Only the beginning is compared, because the address depends on the source line that raised the
  // failure.
  EXPECT_TRUE(fake.output.starts_with(
      "\r\nDisk full in line No line number in module CARTRIX  at address "))
      << fake.output;
  EXPECT_EQ(fake.Contents("C:\\WORK\\B.TXT"), "kept\r\n");
  EXPECT_EQ(fake.OpenHandleCount(), 0u);
}

TEST(CheckBreak, EndsTheRunOnlyWhenABreakCameIn) {
  FakePlatform fake;
  Host host(fake);
  EXPECT_NO_THROW(CheckBreak(host));
  fake.breakEvents = {15};
  try {
    CheckBreak(host);
    ADD_FAILURE() << "no break";
  } catch (const BreakEnd& end) {
    EXPECT_EQ(end.signal, 15);
  }
  EXPECT_NO_THROW(CheckBreak(host));  // the event was taken
}

TEST(CheckBreak, HeldBreaksKeepTheFirstSignalAndEndNothing) {
  FakePlatform fake;
  Host host(fake);
  host.holdBreaks = true;
  // The 0 is no break, 2 is kept, and 15 and 1 are taken but dropped; the fifth call finds the
  // queue empty.
  fake.breakEvents = {0, 2, 15, 1};
  for (int step = 0; step < 5; ++step) EXPECT_NO_THROW(CheckBreak(host));
  EXPECT_EQ(host.heldBreak, 2);
  EXPECT_TRUE(fake.breakEvents.empty());
  // Once they are no longer held, the next break ends the run again.
  host.holdBreaks = false;
  // heldBreak is still 2 here, which does not stop the throw.
  fake.breakEvents = {1};
  EXPECT_THROW(CheckBreak(host), BreakEnd);
}

}  // namespace
}  // namespace cartrix::host
