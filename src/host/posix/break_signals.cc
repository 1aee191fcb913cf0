// Recording handlers for the stop signals, and their wake pipe.
#include "host/posix/break_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace cartrix::host {
namespace {

constexpr std::array<int, 3> kBreakSignals = {SIGINT, SIGTERM, SIGHUP};

// Written by the handler on whichever thread takes the signal, read and
// cleared by the main flow; lock-free, so the handler may touch them.
std::atomic<int> recordedSignal{0};
// The wake pipe, made once for the process and kept: -1 until then.
std::atomic<int> wakeRead{-1};
std::atomic<int> wakeWrite{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void RecordSignal(int signal) {
  const int savedErrno = errno;
  // The record first, then the wake: a waiter that drains and then looks
  // finds the record of every wake it drained.
  recordedSignal.store(signal);
  const int fd = wakeWrite.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const char byte = 1;
    // A full pipe is awake already.
    [[maybe_unused]] const ssize_t ignored = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

void MakeWakePipe() {
  if (wakeRead.load() >= 0) return;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wakeWrite.store(fds[1]);
  wakeRead.store(fds[0]);
}

}  // namespace

BreakSignals::BreakSignals() {
  MakeWakePipe();
  struct sigaction action {};
  action.sa_handler = RecordSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking call that the signal interrupts fails with
  // EINTR, and its caller looks at the record.
  action.sa_flags = 0;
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
  // Asked between every two steps of a run: a plain load finds nothing far
  // more cheaply than the exchange, which only a recorded signal needs.
  if (recordedSignal.load(std::memory_order_relaxed) == 0) return 0;
  return recordedSignal.exchange(0);
}

bool BreakSignals::Pending() { return recordedSignal.load() != 0; }

int BreakSignals::WakeFd() { return wakeRead.load(std::memory_order_relaxed); }

void BreakSignals::Drain() {
  const int fd = WakeFd();
  if (fd < 0) return;
  char bytes[64];
  while (::read(fd, bytes, sizeof bytes) > 0) {
  }
}

bool BreakSignals::WaitReadable(int fd) {
  for (;;) {
    // With a signal recorded, fd is only looked at.
    const bool pending = Pending();
    pollfd fds[2] = {{fd, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
    const int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, pending ? 0 : -1);
    if (ready < 0 && errno != EINTR) return true;  // the read tells what is wrong
    if (ready > 0 && fds[0].revents != 0) return true;
    if (pending) return false;
    if (ready > 0 && fds[1].revents != 0) Drain();
  }
}

}  // namespace cartrix::host
