/*
 * Checks how control types map to signal numbers, then the record that Record fills and Take
 * empties, calling Record directly so that no real console event is needed.
 */
#include "host/windows/control_events.h"

#include <gtest/gtest.h>

namespace cartrix::host {
namespace {

TEST(ControlEvents, BreakKeysAreInterruptsAndClosesAreHangUps) {
  struct Case {
    DWORD type;
    int signal;
    bool waitForEnd;
  };
  const Case cases[] = {
      {CTRL_C_EVENT, 2, false},     {CTRL_BREAK_EVENT, 2, false},   {CTRL_CLOSE_EVENT, 1, true},
      {CTRL_LOGOFF_EVENT, 1, true}, {CTRL_SHUTDOWN_EVENT, 1, true}, {99, 0, false},
  };
  for (const Case& c : cases) {
    const ControlAnswer answer = AnswerControl(c.type);
    EXPECT_EQ(answer.signal, c.signal) << c.type;
    EXPECT_EQ(answer.waitForEnd, c.waitForEnd) << c.type;
  }
}

TEST(ControlEvents, AnEventIsTakenOnceAndACloseSetsTheCloseEvent) {
  const ControlEvents installed;
  // The event handles exist only while a ControlEvents object lives, so the object comes first.
  ASSERT_NE(ControlEvents::CloseEvent(), nullptr);
  // The constructor does not clear the static record, so a signal left untaken earlier in the
  // process would show here.
  EXPECT_EQ(ControlEvents::Take(), 0);
  ControlEvents::Record(CTRL_BREAK_EVENT);
  EXPECT_EQ(::WaitForSingleObject(ControlEvents::CloseEvent(), 0),
            static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(ControlEvents::Take(), 2);
  EXPECT_EQ(ControlEvents::Take(), 0);
  ControlEvents::Record(CTRL_CLOSE_EVENT);
  EXPECT_EQ(::WaitForSingleObject(ControlEvents::CloseEvent(), 0), WAIT_OBJECT_0);
  EXPECT_EQ(ControlEvents::Take(), 1);
  // An unknown type returns before the store, so no signal 0 or stale 1 is recorded.
  ControlEvents::Record(99);
  EXPECT_EQ(ControlEvents::Take(), 0);
}

}  // namespace
}  // namespace cartrix::host
