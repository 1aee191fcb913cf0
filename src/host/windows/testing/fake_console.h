// A console for tests of the Windows host: settable answers, a script of
// input events, and a record of the modes set and the bytes written.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/windows/console_device.h"

namespace cartrix::host {

class FakeConsole final : public ConsoleDevice {
 public:
  bool inputIsConsole = true;
  bool outputIsConsole = true;
  std::uint32_t mode = 0x1F7;  // the usual console input mode
  std::uint32_t processes = 2;
  std::deque<Input> inputs;  // handed out one by one; kFailed once they run out
  std::vector<std::uint32_t> modesSet;
  int drops = 0;
  int inputsTaken = 0;
  std::string output;

  bool IsConsole(int standardHandle) override {
    return standardHandle == 0 ? inputIsConsole : outputIsConsole;
  }
  void WriteOutput(std::string_view bytes) override { output += bytes; }
  bool InputMode(std::uint32_t* value) override {
    if (!inputIsConsole) return false;
    *value = mode;
    return true;
  }
  void SetInputMode(std::uint32_t value) override {
    modesSet.push_back(value);
    mode = value;
  }
  void DropTypedAhead() override { ++drops; }
  Input NextInput() override {
    ++inputsTaken;
    if (inputs.empty()) return Input::kFailed;
    const Input next = inputs.front();
    inputs.pop_front();
    return next;
  }
  std::uint32_t ProcessCount() override { return processes; }
};

}  // namespace cartrix::host
