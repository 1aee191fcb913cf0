// Tests of the key prompt's wait on a pseudo terminal, and of the signals that end it.
#include "host/posix/terminal.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/posix/break_signals.h"

namespace cartrix::host {
namespace {

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

TEST(Terminal, WaitsForOneKeyAfterDroppingTypeAheadAndRestoresTheSettings) {
  int master, slave;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before;
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  ASSERT_NE(before.c_lflag & ISIG, 0u);  // Ctrl-C would be a signal key here

  // Keys typed before the wait are dropped: with them, the wait would end at once.
  ASSERT_EQ(::write(master, "ab", 2), 2);
  std::atomic<bool> done = false;
  std::thread waiter([&] {
    WaitForKeyOn(slave);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done);

  // Ctrl-C is an ordinary key press.
  for (int tries = 0; tries < 500 && !done; ++tries) {
    ASSERT_EQ(::write(master, "\x03", 1), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const bool endedByCtrlC = done;
  if (!done) {
    ASSERT_EQ(::write(master, "x\n", 2), 2);  // let a faulty wait end
  }
  waiter.join();
  EXPECT_TRUE(endedByCtrlC);
  termios after;
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_TRUE(SameSettings(before, after));
  ::close(slave);
  ::close(master);
}

// A shutdown signal (SIGTERM, SIGHUP) ends the wait; the break signal
// SIGINT is swallowed there.
TEST(Terminal, AShutdownSignalEndsTheWaitAndTheBreakSignalDoesNot) {
  const BreakSignals signals;
  for (const int shutdown : {SIGTERM, SIGHUP}) {
    int master, slave;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    std::atomic<bool> done = false;
    std::thread waiter([&] {
      WaitForKeyOn(slave);
      done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(done);
    ASSERT_EQ(::kill(::getpid(), shutdown), 0);
    for (int tries = 0; tries < 500 && !done; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool endedBySignal = done;
    if (!done) {
      ASSERT_EQ(::write(master, "x", 1), 1);  // let a faulty wait end
    }
    waiter.join();
    EXPECT_TRUE(endedBySignal) << "signal " << shutdown;
    ::close(slave);
    ::close(master);
  }
}

}  // namespace
}  // namespace cartrix::host
