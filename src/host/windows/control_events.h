// The console control events as break events: Ctrl-C and Ctrl-Break as
// SIGINT is on POSIX (exit status 130); closing the console window, logging
// off and shutting down as SIGHUP (129). Windows ends the process a few
// seconds after the handler of a close returns, so that handler returns
// never: the run ends meanwhile, at its next step, and its exit ends the
// handler too.
#pragma once

#include <windows.h>

namespace cartrix::host {

// What a control event of that type means: the signal number the run ends
// with (0: not ours), and whether the handler must wait for the run's end.
struct ControlAnswer {
  int signal = 0;
  bool waitForEnd = false;
};
ControlAnswer AnswerControl(DWORD type);

class ControlEvents {
 public:
  // Installs the handler while it lives.
  ControlEvents();
  ~ControlEvents();
  ControlEvents(const ControlEvents&) = delete;
  ControlEvents& operator=(const ControlEvents&) = delete;

  // The handler's work without its wait: records the event and, for a close,
  // sets the close event. Gives the answer.
  static ControlAnswer Record(DWORD type);
  // The signal number of the last event since the previous call, 0 for none.
  static int Take();
  // Set once a close, logoff or shutdown came; nullptr while no handler is
  // installed.
  static HANDLE CloseEvent();
  // Whether an event is recorded, leaving the record.
  static bool Pending();
  // Set whenever an event is recorded, so that a timed wait ends at once;
  // nullptr while no handler is installed.
  static HANDLE WakeEvent();
};

}  // namespace cartrix::host
