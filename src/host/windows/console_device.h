// The standard streams as the platform uses them, and what the key prompt and
// the pause at the end of a run need of the console: the process's own
// (WindowsConsole) or, in tests, a fake one.
#pragma once

#include <cstdint>
#include <string_view>

namespace cartrix::host {

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // Whether standard input (0) or output (1) is a console.
  virtual bool IsConsole(int standardHandle) = 0;
  // Writes bytes to standard output as they are.
  virtual void WriteOutput(std::string_view bytes) = 0;
  // The console input mode; false when there is none.
  virtual bool InputMode(std::uint32_t* mode) = 0;
  virtual void SetInputMode(std::uint32_t mode) = 0;
  // Drops the input events that wait to be read: keys typed ahead.
  virtual void DropTypedAhead() = 0;
  // Waits for the next input event and takes it, or for a close of the
  // console, a logoff or a shutdown.
  enum class Input { kKeyPress, kOther, kClosed, kFailed };
  virtual Input NextInput() = 0;
  // How many processes the console has; 0 when that cannot be told.
  virtual std::uint32_t ProcessCount() = 0;
};

// The console of the process.
class WindowsConsole final : public ConsoleDevice {
 public:
  bool IsConsole(int standardHandle) override;
  void WriteOutput(std::string_view bytes) override;
  bool InputMode(std::uint32_t* mode) override;
  void SetInputMode(std::uint32_t mode) override;
  void DropTypedAhead() override;
  Input NextInput() override;
  std::uint32_t ProcessCount() override;
};

}  // namespace cartrix::host
