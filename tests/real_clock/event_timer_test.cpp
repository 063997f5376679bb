/*
 * Runs timers on an event loop in real time, with delays of a millisecond where a timer has to
 * fire. run() returns by itself once no timer is pending, which several tests rely on; a repeating
 * timer keeps it going until it is destroyed or the loop is told to end.
 */
#include <ctime>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "commons/event/event_engine.h"
#include "commons/time/clock.h"

namespace sorvan::test {
namespace {

TEST(SystemTimeTest, ARepeatingTimerRunsUntilItDestroysItself) {
  event_engine loop;
  std::string calls;
  std::unique_ptr<event_timer> timer;
  // The third call destroys the timer and then still reads its capture, so the callback must
  // outlive its timer until it returns. Forty characters do not fit a string's inline buffer and
  // therefore lie on the heap.
  timer = loop.create_timer(
      [&, mark = std::string(40, 'x')] {
        if (calls.size() == 2) timer.reset();
        calls += mark.front();
      },
      1);
  loop.run();
  EXPECT_EQ(calls, "xxx");
}

TEST(SystemTimeTest, ATimerThatThrowsDoesNotEndTheLoop) {
  event_engine loop;
  int calls = 0;
  const auto timer = loop.create_timer(
      [&] {
        if (++calls == 1) throw std::runtime_error("oops");
        loop.break_loop();
      },
      1);
  loop.run();
  EXPECT_EQ(calls, 2);
}

TEST(SystemTimeTest, AOneShotTimerFiresOnceForEachStart) {
  event_engine loop;
  int calls = 0;
  const auto timer = loop.create_timer([&] { ++calls; }, 1, /*repeat=*/false);
  loop.run();
  // Creating a one-shot timer does not start it, even though an interval is given.
  EXPECT_EQ(calls, 0);

  timer->start(1);
  loop.run();
  EXPECT_EQ(calls, 1);

  timer->start(1);
  timer->stop();
  loop.run();
  EXPECT_EQ(calls, 1);
}

TEST(SystemTimeTest, StopEndsALoopThatStillHasEvents) {
  event_engine loop;
  bool fired = false;
  const auto timer = loop.create_timer([&] { fired = true; }, 60'000);
  loop.stop(1);
  loop.run();
  EXPECT_FALSE(fired);
}

TEST(SystemTimeTest, TheWallClockIsTheSystems) {
  const auto before = static_cast<uint64_t>(std::time(nullptr));
  const uint64_t now = now_seconds();
  EXPECT_GE(now, before);
  // time() reads a coarser clock, which may lag by a moment.
  EXPECT_LE(now, static_cast<uint64_t>(std::time(nullptr)) + 1);
}

}  // namespace
}  // namespace sorvan::test
