// The break keys on POSIX: SIGINT, SIGTERM and SIGHUP only record that a stop
// was asked for; the run looks at the record between its steps. A wait that
// may last (a pipe without data, a fifo without writer, the key prompt) also
// watches a wake descriptor that every recorded signal makes readable, so the
// wait ends however late the signal comes.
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
  // Whether a signal is recorded, leaving the record.
  static bool Pending();
  // The descriptor that is readable after a signal was recorded (-1 when it
  // could not be made). A waiter polls it beside what it waits for, and when
  // it turns readable calls Drain and then looks at the record: in that
  // order no signal is missed.
  static int WakeFd();
  static void Drain();
  // Waits until fd can be read without waiting (bytes, its end or an error
  // are there), true then; false when a signal is recorded and fd has
  // nothing yet. The record is left for Take.
  static bool WaitReadable(int fd);

 private:
  std::array<struct sigaction, 3> previous_{};
  struct sigaction previousPipe_ {};
};

}  // namespace cartrix::host
