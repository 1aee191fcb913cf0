// The locks and wake-ups that threads of one run hand work to each other
// with. Each host realises them with what its system does without a trip to a
// server: on POSIX the standard library's mutex and condition variable (a
// futex each), on Windows a slim reader/writer lock and a condition variable,
// which wait in the process itself.
#pragma once

#include <chrono>

#if !defined(_WIN32)
#include <condition_variable>
#include <mutex>
#endif

namespace cartrix::host {

class ThreadLock {
 public:
  ThreadLock();
  ~ThreadLock();
  ThreadLock(const ThreadLock&) = delete;
  ThreadLock& operator=(const ThreadLock&) = delete;

  void Acquire();
  void Release();

 private:
  friend class ThreadSignal;
#if defined(_WIN32)
  void* native_ = nullptr;  // an SRWLOCK: one pointer, zero while free
#else
  std::mutex native_;
#endif
};

// Holds a lock for its own lifetime.
class HeldLock {
 public:
  explicit HeldLock(ThreadLock& lock) : lock_(lock) { lock_.Acquire(); }
  ~HeldLock() { lock_.Release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

  ThreadLock& lock() const { return lock_; }

 private:
  ThreadLock& lock_;
};

// What one thread waits on for another, the lock held around the wait.
class ThreadSignal {
 public:
  ThreadSignal();
  ~ThreadSignal();
  ThreadSignal(const ThreadSignal&) = delete;
  ThreadSignal& operator=(const ThreadSignal&) = delete;

  // Lets the lock go while it waits until woken or until patience has passed,
  // and holds it again before it returns; false when the time passed. A wait
  // may also end with no wake, so callers test what they wait for.
  bool WaitFor(HeldLock& held, std::chrono::milliseconds patience);
  void Wait(HeldLock& held);
  // Wakes one waiting thread, if any; the lock need not be held.
  void WakeOne();

  // Waits until done() holds (tested with the lock held); WaitFor's form
  // gives up once patience has passed and says whether done() held.
  template <typename Done>
  void Wait(HeldLock& held, Done done) {
    while (!done()) Wait(held);
  }
  template <typename Done>
  bool WaitFor(HeldLock& held, std::chrono::milliseconds patience, Done done) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (!done()) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= until) return false;
      WaitFor(held, std::chrono::ceil<std::chrono::milliseconds>(until - now));
    }
    return true;
  }

 private:
#if defined(_WIN32)
  void* native_ = nullptr;  // a CONDITION_VARIABLE: one pointer, zero at first
#else
  std::condition_variable native_;
#endif
};

}  // namespace cartrix::host
