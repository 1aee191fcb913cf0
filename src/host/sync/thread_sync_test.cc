// The thread locks and signals on the host the tests run on: a lock keeps
// threads out of each other's way, a wake reaches the thread that waits for
// it, and a wait with nothing to wake it ends when its patience has passed.
#include "host/sync/thread_sync.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace cartrix::host {
namespace {

using std::chrono::milliseconds;

TEST(ThreadSyncTest, LockKeepsIncrementsFromBeingLost) {
  ThreadLock lock;
  long long counter = 0;
  constexpr int kThreads = 4;
  constexpr int kIncrements = 200000;
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&] {
      for (int i = 0; i < kIncrements; ++i) {
        const HeldLock held(lock);
        // A read and a write apart, so that two threads inside at once would
        // lose counts.
        const long long seen = counter;
        counter = seen + 1;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, static_cast<long long>(kThreads) * kIncrements);
}

// Two threads hand a turn to each other, each waking the other once per turn,
// as the read-ahead's helpers and reader do with their blocks.
TEST(ThreadSyncTest, WakesHandTurnsBackAndForth) {
  ThreadLock lock;
  ThreadSignal toSecond;
  ThreadSignal toFirst;
  int turn = 0;  // even: the first thread's, odd: the second's
  constexpr int kTurns = 2000;
  std::vector<int> taken;
  bool gaveUp = false;
  const auto play = [&](int parity, ThreadSignal& mine, ThreadSignal& other) {
    for (;;) {
      HeldLock held(lock);
      if (!mine.WaitFor(held, milliseconds(60000),
                        [&] { return turn >= kTurns || turn % 2 == parity; })) {
        gaveUp = true;
        other.WakeOne();
        return;
      }
      if (turn >= kTurns) return;
      taken.push_back(parity);
      ++turn;
      other.WakeOne();
    }
  };
  std::thread second([&] { play(1, toSecond, toFirst); });
  play(0, toFirst, toSecond);
  second.join();
  EXPECT_FALSE(gaveUp);
  ASSERT_EQ(taken.size(), static_cast<std::size_t>(kTurns));
  for (std::size_t i = 0; i < taken.size(); ++i) ASSERT_EQ(taken[i], static_cast<int>(i % 2)) << i;
}

TEST(ThreadSyncTest, WaitWithNothingToWakeItEndsAfterItsPatience) {
  ThreadLock lock;
  ThreadSignal signal;
  HeldLock held(lock);
  EXPECT_FALSE(signal.WaitFor(held, milliseconds(5), [] { return false; }));
  EXPECT_TRUE(signal.WaitFor(held, milliseconds(0), [] { return true; }));
}

// A thread that waits lets the lock go meanwhile: the thread that is to wake
// it takes the lock to say so.
TEST(ThreadSyncTest, WaitLetsTheLockGo) {
  ThreadLock lock;
  ThreadSignal signal;
  bool said = false;
  HeldLock held(lock);
  std::thread other([&] {
    {
      const HeldLock inner(lock);
      said = true;
    }
    signal.WakeOne();
  });
  EXPECT_TRUE(signal.WaitFor(held, milliseconds(60000), [&] { return said; }));
  other.join();
}

}  // namespace
}  // namespace cartrix::host
