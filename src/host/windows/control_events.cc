// The console control handler and its record.
#include "host/windows/control_events.h"

#include <atomic>

namespace cartrix::host {
namespace {

constexpr int kInterrupt = 2;  // as SIGINT
constexpr int kHangUp = 1;     // as SIGHUP

std::atomic<int> pendingSignal{0};
std::atomic<HANDLE> closeEvent{nullptr};
std::atomic<HANDLE> wakeEvent{nullptr};

BOOL WINAPI OnControl(DWORD type) {
  const ControlAnswer answer = ControlEvents::Record(type);
  if (answer.signal == 0) return FALSE;
  if (answer.waitForEnd) ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

ControlAnswer AnswerControl(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return {kInterrupt, false};
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      return {kHangUp, true};
    default:
      return {};
  }
}

ControlEvents::ControlEvents() {
  closeEvent.store(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  wakeEvent.store(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
  ::SetConsoleCtrlHandler(OnControl, TRUE);
}

ControlEvents::~ControlEvents() {
  ::SetConsoleCtrlHandler(OnControl, FALSE);
  if (const HANDLE event = closeEvent.exchange(nullptr)) ::CloseHandle(event);
  if (const HANDLE event = wakeEvent.exchange(nullptr)) ::CloseHandle(event);
}

ControlAnswer ControlEvents::Record(DWORD type) {
  const ControlAnswer answer = AnswerControl(type);
  if (answer.signal == 0) return answer;
  pendingSignal.store(answer.signal);
  if (const HANDLE event = wakeEvent.load()) ::SetEvent(event);
  if (answer.waitForEnd) {
    if (const HANDLE event = closeEvent.load()) ::SetEvent(event);
  }
  return answer;
}

int ControlEvents::Take() {
  // Asked between every two steps of a run: a plain load finds nothing far
  // more cheaply than the exchange, which only a recorded event needs.
  if (pendingSignal.load(std::memory_order_relaxed) == 0) return 0;
  return pendingSignal.exchange(0);
}

HANDLE ControlEvents::CloseEvent() { return closeEvent.load(); }

bool ControlEvents::Pending() { return pendingSignal.load() != 0; }

HANDLE ControlEvents::WakeEvent() { return wakeEvent.load(); }

}  // namespace cartrix::host
