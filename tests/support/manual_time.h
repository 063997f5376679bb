// Time that passes only when a test says so. Sockets and event loops stay real; the test's thread runs the loops.
#pragma once

#include <chrono>
#include <functional>

#include "commons/event/event_engine.h"

namespace sorvan::test {

using namespace std::chrono_literals;

// While this lives, the functions below run `engine`'s loop and fire its timers.
class DrivenLoop {
 public:
  explicit DrivenLoop(event_engine& engine);
  ~DrivenLoop();

  DrivenLoop(const DrivenLoop&) = delete;
  DrivenLoop& operator=(const DrivenLoop&) = delete;

 private:
  event_engine& engine_;
};

// A loop of the test's own.
struct TestLoop : event_engine {
  DrivenLoop driven{*this};
};

// Runs the loops until none has anything left to do. What is sent on loopback has arrived when the send returns, so
// whole conversations finish here.
void settle();

// Moves both clocks on, firing each timer at its own moment and settling after it.
void advance(std::chrono::milliseconds duration);

// Puts the clocks there at once, as when a machine wakes: a timer that is overdue fires once, at the next advance().
// They may go back only while no timer is running.
void setClock(uint64_t tick);

// Runs the loops, with the clocks standing, until another thread or the kernel has made `condition` true.
// False when that has not happened after a generous real time.
[[nodiscard]] bool runUntil(const std::function<bool()>& condition);

}  // namespace sorvan::test
