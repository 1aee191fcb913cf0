// The POSIX host's thread locks and signals: the standard library's mutex and
// condition variable, which wait on a futex in the kernel.
#include "host/sync/thread_sync.h"

namespace cartrix::host {

ThreadLock::ThreadLock() = default;
ThreadLock::~ThreadLock() = default;
void ThreadLock::Acquire() { native_.lock(); }
void ThreadLock::Release() { native_.unlock(); }

ThreadSignal::ThreadSignal() = default;
ThreadSignal::~ThreadSignal() = default;

bool ThreadSignal::WaitFor(HeldLock& held, std::chrono::milliseconds patience) {
  // The lock stays the caller's: the wait borrows it and gives it back held.
  std::unique_lock<std::mutex> lock(held.lock().native_, std::adopt_lock);
  const bool woken = native_.wait_for(lock, patience) == std::cv_status::no_timeout;
  lock.release();
  return woken;
}

void ThreadSignal::Wait(HeldLock& held) {
  std::unique_lock<std::mutex> lock(held.lock().native_, std::adopt_lock);
  native_.wait(lock);
  lock.release();
}

void ThreadSignal::WakeOne() { native_.notify_one(); }

}  // namespace cartrix::host
