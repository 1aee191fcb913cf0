#include "host/windows/key_wait.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "host/windows/testing/fake_console.h"

namespace cartrix::host {
namespace {

using Input = ConsoleDevice::Input;

TEST(KeyWait, TakesOneKeyPressWithCtrlCAsAKeyAndPutsTheModeBack) {
  struct Case {
    std::deque<Input> inputs;
    int taken;
  };
  const Case cases[] = {
      {{Input::kKeyPress, Input::kKeyPress}, 1},
      {{Input::kOther, Input::kOther, Input::kKeyPress}, 3},   // a mouse move, a key let go
      {{Input::kOther, Input::kClosed, Input::kKeyPress}, 2},  // a close ends the wait
      {{Input::kFailed}, 1},
  };
  for (const Case& c : cases) {
    FakeConsole console;
    console.inputs = c.inputs;
    WaitForOneKey(console);
    EXPECT_EQ(console.inputsTaken, c.taken);
    EXPECT_EQ(console.drops, 1);
    ASSERT_EQ(console.modesSet.size(), 2u);
    // Meanwhile no line input, no echo and Ctrl-C read as a key.
    EXPECT_EQ(
        console.modesSet[0] & (ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT), 0u);
    EXPECT_NE(console.modesSet[0] & ENABLE_MOUSE_INPUT, 0u);
    EXPECT_EQ(console.modesSet[1], 0x1F7u);
  }
}

TEST(KeyWait, NoConsoleInputNoWait) {
  FakeConsole console;
  console.inputIsConsole = false;
  console.inputs = {Input::kKeyPress};
  WaitForOneKey(console);
  EXPECT_EQ(console.inputsTaken, 0);
  EXPECT_TRUE(console.modesSet.empty());
}

TEST(KeyWait, AloneOnConsoleOnlyWithBothStreamsOnIt) {
  struct Case {
    bool input, output;
    std::uint32_t processes;
    bool alone;
  };
  const Case cases[] = {
      {true, true, 1, true},    // started from Explorer
      {true, true, 2, false},   // from cmd.exe or PowerShell
      {true, true, 0, false},   // the count cannot be told (output to a pipe under Wine)
      {false, true, 1, false},  // input redirected
      {true, false, 1, false},  // output redirected
  };
  for (const Case& c : cases) {
    FakeConsole console;
    console.inputIsConsole = c.input;
    console.outputIsConsole = c.output;
    console.processes = c.processes;
    EXPECT_EQ(AloneOnConsole(console), c.alone) << c.input << c.output << c.processes;
  }
}

}  // namespace
}  // namespace cartrix::host
