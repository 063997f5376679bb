#pragma once

#include <memory>
#include <string>

#include "commons/time/event_timer.h"

namespace sorvan {

class CallLinks;
class event_engine;
class packet;

// Tells older users of a change. Nothing acknowledges their kind of broadcast, so it goes out several times.
class BroadcastHelper {
 public:
  BroadcastHelper(event_engine& loop, CallLinks& links) : loop_(loop), links_(links) {}

  // Takes the place of an announcement that is still being repeated.
  void announce(const packet& message);

 private:
  void repeat();

  event_engine& loop_;
  CallLinks& links_;
  std::string packed_;
  int repeatsLeft_ = 0;
  std::unique_ptr<event_timer> timer_;
};

}  // namespace sorvan
