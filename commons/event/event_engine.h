#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "commons/time/event_timer.h"

struct event_base;

namespace sorvan {

// What the transports of one loop have carried, estimated headers included. The figures wrap.
struct traffic_counters {
  uint32_t tx_bytes = 0;
  uint32_t rx_bytes = 0;
  uint32_t tx_packets = 0;
  uint32_t rx_packets = 0;
  uint16_t last_rx_size = 0;
};

// The event loop. Timers, sockets and queues are its events, and their callbacks run on its thread, one at a time.
// All of them must be gone before it is.
class event_engine {
 public:
  // `thread_safe` lets other threads use the loop's TCP connections.
  explicit event_engine(bool thread_safe = false);
  ~event_engine();

  event_engine(const event_engine&) = delete;
  event_engine& operator=(const event_engine&) = delete;

  // False when the system had no room for a loop; nothing else may be called then.
  bool is_valid() const { return base_ != nullptr; }
  event_base* base() const { return base_; }

  // Before any event exists. Lower numbers run first, and an event starts out with the middle one.
  void set_priorities(int count);

  // Returns when the loop is broken or stopped, or has no events left.
  void run();
  void stop(uint64_t delay_ms);
  void break_loop();

  // A repeating timer runs from now on; any other waits for event_timer::start().
  std::unique_ptr<event_timer> create_timer(std::function<void()> on_expiry, uint64_t interval_ms, bool repeat = true);

  traffic_counters traffic;

 private:
  event_base* base_;
  int bufferevent_options_;
};

}  // namespace sorvan
