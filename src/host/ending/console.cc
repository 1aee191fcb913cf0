// Console lines written straight to standard output.
#include "host/ending/console.h"

#include <string>

namespace cartrix::host {

// Passes console output to the platform in single calls, PrintLine joining text and CR LF first,
// and keeps the terminal flags, false until StartRun asks.
void Console::StartRun() {
  outputIsConsole_ = platform_.IsConsole(1);
  inputIsConsole_ = platform_.IsConsole(0);
}

void Console::PrintLine(std::string_view text) {
  std::string line;
  line.reserve(text.size() + 2);
  line.append(text);
  line.append("\r\n");
  platform_.WriteOutput(line);
}

void Console::Write(std::string_view bytes) { platform_.WriteOutput(bytes); }

}  // namespace cartrix::host
