// Recording handlers for the stop signals.
#include "host/posix/break_signals.h"

#include <csignal>

namespace cartrix::host {
namespace {

constexpr std::array<int, 3> kBreakSignals = {SIGINT, SIGTERM, SIGHUP};

// Written only by the handler, read and cleared by Take.
volatile std::sig_atomic_t recordedSignal = 0;

extern "C" void RecordSignal(int signal) { recordedSignal = signal; }

}  // namespace

BreakSignals::BreakSignals() {
  struct sigaction action {};
  action.sa_handler = RecordSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // interrupted calls fail with EINTR and are retried
  for (std::size_t i = 0; i < kBreakSignals.size(); ++i) {
    sigaction(kBreakSignals[i], &action, &previous_[i]);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previousPipe_);
}

BreakSignals::~BreakSignals() {
  for (std::size_t i = 0; i < kBreakSignals.size(); ++i) {
    sigaction(kBreakSignals[i], &previous_[i], nullptr);
  }
  sigaction(SIGPIPE, &previousPipe_, nullptr);
}

int BreakSignals::Take() {
  const int signal = recordedSignal;
  recordedSignal = 0;
  return signal;
}

}  // namespace cartrix::host
