// Waiting for a key at the console.
#include "host/windows/key_wait.h"

#include <windows.h>

namespace cartrix::host {

// Waits for a key between saving and restoring the input mode, and tests for sole use of the
// console.
void WaitForOneKey(ConsoleDevice& console) {
  std::uint32_t mode = 0;
  if (!console.InputMode(&mode)) return;
  // Other bits stay: 0x1F7 becomes 0x1F0.
  console.SetInputMode(mode & ~static_cast<std::uint32_t>(ENABLE_PROCESSED_INPUT |
                                                          ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  console.DropTypedAhead();
  ConsoleDevice::Input input;
  do {
    // A failed read ends the loop too, not only a key or a close.
    input = console.NextInput();
  } while (input == ConsoleDevice::Input::kOther);
  console.SetInputMode(mode);
}

bool AloneOnConsole(ConsoleDevice& console) {
  // An unknown count, 0, gives false.
  return console.IsConsole(0) && console.IsConsole(1) && console.ProcessCount() == 1;
}

}  // namespace cartrix::host
