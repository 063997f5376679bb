#include <chrono>
#include <new>
#include <utility>

#include <event2/event.h>

#include "commons/lifetime/c_handle.h"
#include "commons/lifetime/callback.h"
#include "commons/queue/run_guarded.h"
#include "commons/time/clock.h"
#include "commons/time/event_timer.h"
#include "commons/time/timeval.h"

namespace sorvan {
namespace {

template <class Clock>
uint64_t read_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

}  // namespace

uint64_t tick_ms() { return read_ms<std::chrono::steady_clock>(); }
uint64_t now_ms() { return read_ms<std::chrono::system_clock>(); }

struct event_timer::state {
  callback<void()> on_expiry;
  c_handle<event, event_free> timeout;
};

event_timer::event_timer(event_base* base, std::function<void()> on_expiry, bool repeat)
    : state_(std::make_unique<state>()) {
  const auto expire = [](evutil_socket_t, short, void* timer) {
    run_guarded("event_timer", static_cast<state*>(timer)->on_expiry);
  };
  state_->on_expiry = callback<void()>(std::move(on_expiry));
  state_->timeout.reset(event_new(base, -1, repeat ? EV_PERSIST : 0, expire, state_.get()));
  if (!state_->timeout) throw std::bad_alloc();
}

event_timer::~event_timer() = default;
event_timer::event_timer(event_timer&& other) noexcept = default;
event_timer& event_timer::operator=(event_timer&& other) noexcept = default;

void event_timer::start(uint64_t interval_ms) {
  const timeval interval = to_timeval(interval_ms);
  event_add(state_->timeout.get(), &interval);
}

void event_timer::stop() { event_del(state_->timeout.get()); }

}  // namespace sorvan
