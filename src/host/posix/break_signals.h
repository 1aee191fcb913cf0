// The break keys on POSIX: SIGINT, SIGTERM and SIGHUP only record that a stop
// was asked for; the run looks at the record between its steps.
#pragma once

#include <signal.h>

#include <array>

namespace cartrix::host {

// Installs the recording handlers while it lives and puts the previous ones
// back when it goes. While it lives, SIGPIPE is ignored as well: output to a
// closed pipe is lost instead of ending the run.
class BreakSignals {
 public:
  BreakSignals();
  ~BreakSignals();
  BreakSignals(const BreakSignals&) = delete;
  BreakSignals& operator=(const BreakSignals&) = delete;

  // The number of the last signal recorded since the previous call, 0 for
  // none; the record is cleared.
  static int Take();

 private:
  std::array<struct sigaction, 3> previous_{};
  struct sigaction previousPipe_ {};
};

}  // namespace cartrix::host
