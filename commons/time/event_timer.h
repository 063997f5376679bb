#pragma once

#include <cstdint>
#include <functional>
#include <memory>

struct event_base;

namespace sorvan {

// Calls a function from the event loop, once for each start() or over and over. The function may destroy the timer.
// Made by event_engine::create_timer().
class event_timer {
 public:
  event_timer(event_base* base, std::function<void()> on_expiry, bool repeat);
  ~event_timer();

  event_timer(event_timer&& other) noexcept;
  event_timer& operator=(event_timer&& other) noexcept;

  // Counts from now, also when the timer was running.
  void start(uint64_t interval_ms);
  void stop();

 private:
  struct state;
  std::unique_ptr<state> state_;
};

}  // namespace sorvan
