// The process's console through the Windows console calls.
#include "host/windows/console_device.h"

#include <windows.h>

#include <algorithm>

#include "host/windows/control_events.h"

namespace cartrix::host {
namespace {

// Asks Windows for the standard handle at every call and keeps no state of its own. Failures are
// not raised: they come back as false, kFailed or 0, and output that cannot be written is dropped.
// NextInput blocks and takes one event at a time, so a caller waiting for a key has to call again
// after kOther.
HANDLE Standard(int standardHandle) {
  return ::GetStdHandle(standardHandle == 0 ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
}

// Shift, Ctrl and Alt alone are no key press; Ctrl-C is one.
bool IsKeyPress(const INPUT_RECORD& record) {
  // A key sends an event when released too; only the press counts.
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
  const WORD key = record.Event.KeyEvent.wVirtualKeyCode;
  return key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU && key != VK_CAPITAL;
}

}  // namespace

bool WindowsConsole::IsConsole(int standardHandle) {
  DWORD mode;
  // The mode itself is not used: the call fails for a file or pipe, and that is the answer.
  return ::GetConsoleMode(Standard(standardHandle), &mode) != 0;
}

void WindowsConsole::WriteOutput(std::string_view bytes) {
  const HANDLE output = Standard(1);
  while (!bytes.empty()) {
    DWORD done = 0;
    // WriteFile takes a 32-bit count, so longer output goes in pieces of at most 2^30 bytes.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    if (!::WriteFile(output, bytes.data(), piece, &done, nullptr) || done == 0) {
      return;  // nowhere to write to: the bytes are lost
    }
    bytes.remove_prefix(done);
  }
}

bool WindowsConsole::InputMode(std::uint32_t* mode) {
  DWORD value;
  if (!::GetConsoleMode(Standard(0), &value)) return false;
  *mode = value;
  return true;
}

void WindowsConsole::SetInputMode(std::uint32_t mode) { ::SetConsoleMode(Standard(0), mode); }

void WindowsConsole::DropTypedAhead() { ::FlushConsoleInputBuffer(Standard(0)); }

ConsoleDevice::Input WindowsConsole::NextInput() {
  const HANDLE waits[] = {Standard(0), ControlEvents::CloseEvent()};
  // Without a close event only the input is waited for, as a null handle would make the wait fail.
  const DWORD count = waits[1] != nullptr ? 2 : 1;
  const DWORD woken = ::WaitForMultipleObjects(count, waits, FALSE, INFINITE);
  // With both signalled, the lower index wins: pending input is taken before the close is
  // reported.
  if (woken == WAIT_OBJECT_0 + 1) return Input::kClosed;
  if (woken != WAIT_OBJECT_0) return Input::kFailed;
  INPUT_RECORD record;
  DWORD read = 0;
  if (!::ReadConsoleInputW(waits[0], &record, 1, &read) || read == 0) return Input::kFailed;
  return IsKeyPress(record) ? Input::kKeyPress : Input::kOther;
}

std::uint32_t WindowsConsole::ProcessCount() {
  DWORD processes[2];
  // With more than two processes the array is too short, but the call still returns their number.
  return ::GetConsoleProcessList(processes, 2);
}

}  // namespace cartrix::host
