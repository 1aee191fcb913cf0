// Console lines and the console flags of a run: whether standard input and
// output are terminals, asked once at the start and never changed.
#pragma once

#include <string_view>

#include "host/platform.h"

namespace cartrix::host {

class Console {
 public:
  explicit Console(Platform& platform) : platform_(platform) {}

  // Asks the host once whether standard output and standard input are
  // terminals.
  void StartRun();
  bool inputIsConsole() const { return inputIsConsole_; }
  bool outputIsConsole() const { return outputIsConsole_; }

  // The text and CR LF, written at once.
  void PrintLine(std::string_view text);
  // Bytes as they are, written at once.
  void Write(std::string_view bytes);

 private:
  Platform& platform_;
  bool inputIsConsole_ = false;
  bool outputIsConsole_ = false;
};

}  // namespace cartrix::host
