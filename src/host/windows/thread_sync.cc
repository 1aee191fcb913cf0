// The Windows host's thread locks and signals: a slim reader/writer lock held
// exclusively and a condition variable. Both wait on an address within the
// process (under Wine too, where kernel objects such as events or semaphores
// would cost a trip to the Wine server at every hand-off).
#include "host/sync/thread_sync.h"

#include <windows.h>

#include <algorithm>

namespace cartrix::host {
namespace {

static_assert(sizeof(SRWLOCK) == sizeof(void*) && alignof(SRWLOCK) <= alignof(void*));
static_assert(sizeof(CONDITION_VARIABLE) == sizeof(void*) &&
              alignof(CONDITION_VARIABLE) <= alignof(void*));

// Both start as a zero pointer (SRWLOCK_INIT, CONDITION_VARIABLE_INIT).
PSRWLOCK Native(void*& state) { return reinterpret_cast<PSRWLOCK>(&state); }
PCONDITION_VARIABLE NativeSignal(void*& state) {
  return reinterpret_cast<PCONDITION_VARIABLE>(&state);
}

}  // namespace

ThreadLock::ThreadLock() = default;
ThreadLock::~ThreadLock() = default;
void ThreadLock::Acquire() { AcquireSRWLockExclusive(Native(native_)); }
void ThreadLock::Release() { ReleaseSRWLockExclusive(Native(native_)); }

ThreadSignal::ThreadSignal() = default;
ThreadSignal::~ThreadSignal() = default;

bool ThreadSignal::WaitFor(HeldLock& held, std::chrono::milliseconds patience) {
  // Below INFINITE, which would wait for good.
  const auto milliseconds =
      static_cast<DWORD>(std::clamp<long long>(patience.count(), 0, INFINITE - 1));
  return SleepConditionVariableSRW(NativeSignal(native_), Native(held.lock().native_), milliseconds,
                                   0) != 0;
}

void ThreadSignal::Wait(HeldLock& held) {
  SleepConditionVariableSRW(NativeSignal(native_), Native(held.lock().native_), INFINITE, 0);
}

void ThreadSignal::WakeOne() { WakeConditionVariable(NativeSignal(native_)); }

}  // namespace cartrix::host
