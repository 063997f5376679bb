#include "commons/event/event_engine.h"

#include <utility>

#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/thread.h>

#include "commons/time/timeval.h"

namespace sorvan {
namespace {

event_base* make_base() {
  // Other threads can wake and break only a loop that was made after this.
  static const bool has_thread_support = evthread_use_pthreads() == 0;
  return has_thread_support ? event_base_new() : nullptr;
}

}  // namespace

event_engine::event_engine(bool thread_safe)
    : base_(make_base()), bufferevent_options_(BEV_OPT_CLOSE_ON_FREE | (thread_safe ? BEV_OPT_THREADSAFE : 0)) {}

event_engine::~event_engine() {
  if (base_ != nullptr) event_base_free(base_);
}

void event_engine::set_priorities(int count) {
  if (count > 1) event_base_priority_init(base_, count);
}

void event_engine::run() { event_base_loop(base_, 0); }

void event_engine::stop(uint64_t delay_ms) {
  const timeval delay = to_timeval(delay_ms);
  event_base_loopexit(base_, &delay);
}

void event_engine::break_loop() { event_base_loopbreak(base_); }

std::unique_ptr<event_timer> event_engine::create_timer(std::function<void()> on_expiry, uint64_t interval_ms,
                                                        bool repeat) {
  auto timer = std::make_unique<event_timer>(base_, std::move(on_expiry), repeat);
  if (repeat) timer->start(interval_ms);
  return timer;
}

}  // namespace sorvan
