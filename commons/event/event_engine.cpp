#include "commons/event/event_engine.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <utility>

#include <event2/bufferevent.h>
#include <event2/event.h>
#include <event2/thread.h>

#include "commons/platform/sigpipe_guard.h"
#include "commons/time/timeval.h"

namespace sorvan {
namespace {

// libevent ends the process when it cannot make a new loop's signal pipe, so ask the system first.
bool has_descriptors_for_a_loop() {
  constexpr size_t kMostNeeded = 5;  // the poller, its timer, both ends of the pipe and the wake-up
  std::array<int, kMostNeeded> probes{};
  for (int& probe : probes) probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const bool has_all = std::ranges::count(probes, kNoSocket) == 0;
  for (const int probe : probes) {
    if (probe != kNoSocket) close(probe);
  }
  return has_all;
}

event_base* make_base() {
  // Other threads can wake and break only a loop that was made after this.
  static const bool has_thread_support = evthread_use_pthreads() == 0;
  return has_thread_support && has_descriptors_for_a_loop() ? event_base_new() : nullptr;
}

void run_loop(event_base* base, int flags) {
  // Connections are written only from inside the loop, and libevent has no way to write without the signal.
  const sigpipe_guard guard;
  event_base_loop(base, flags);
}

}  // namespace

event_engine::event_engine(bool thread_safe)
    : base_(make_base()), bufferevent_options_(BEV_OPT_CLOSE_ON_FREE | (thread_safe ? BEV_OPT_THREADSAFE : 0)) {}

event_engine::~event_engine() {
  if (base_ == nullptr) return;
  // Closed connections and cancelled lookups give their memory back from the loop, which may have stopped before them.
  if (event_base_get_num_events(base_, EVENT_BASE_COUNT_ACTIVE) > 0) run_ready();
  event_base_free(base_);
}

void event_engine::set_priorities(int count) {
  if (count > 1) event_base_priority_init(base_, count);
}

void event_engine::run() { run_loop(base_, 0); }
void event_engine::run_ready() { run_loop(base_, EVLOOP_NONBLOCK); }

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

std::unique_ptr<udp_socket> event_engine::create_udp_socket(udp_socket::readable_handler on_readable, int family,
                                                            std::string& address, uint16_t& port, int attempts) {
  return std::make_unique<udp_socket>(base_, std::move(on_readable), family, address, port, attempts);
}

}  // namespace sorvan
