#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include <event2/event.h>

#include "commons/lifetime/c_handle.h"
#include "commons/lifetime/callback.h"
#include "commons/lifetime/lifetime.h"
#include "commons/log/log.h"
#include "commons/queue/backlog.h"
#include "commons/queue/event_fd.h"
#include "commons/queue/run_guarded.h"

namespace sorvan {

// Carries elements from any thread to an event loop, where a handler receives them one at a time, in push order.
// The handler runs without the lock, and may push to, clear or destroy the queue. No push may be under way when the
// queue is destroyed; what still waits then is destroyed unhandled.
template <class T>
class async_queue {
 public:
  using handler = std::function<void(T&)>;

  // After this many elements in a row the loop gets a turn, so that a flood cannot keep it from more urgent events or
  // from stopping.
  static constexpr int kMaxRun = 4096;

  async_queue(event_base* base, handler on_element) : handler_(std::move(on_element)) {
    if (wake_up_.is_valid()) {
      read_event_.reset(event_new(base, wake_up_.read_fd(), EV_READ | EV_PERSIST, on_readable, this));
    }
    if (read_event_ && event_add(read_event_.get(), nullptr) != 0) read_event_.reset();
    log(LogLevel::debug, "async_queue created: %p", static_cast<void*>(this));
  }

  ~async_queue() {
    // First of all: on another thread than the loop's, this waits for a handler that is running.
    if (read_event_) event_del(read_event_.get());
    clear();
  }

  async_queue(const async_queue&) = delete;
  async_queue& operator=(const async_queue&) = delete;

  // False when the system had no room for the wake-up channel. Nothing is ever handled then.
  bool is_valid() const { return read_event_ != nullptr; }

  // Before the first push. Lower numbers run first.
  void set_priority(int priority) {
    if (read_event_) event_priority_set(read_event_.get(), priority);
  }

  // Before the first push. A push that finds more than `limit` elements waiting drops the oldest; 0 is no limit.
  void set_limit(uint32_t limit) { limit_ = limit; }

  // False when the loop could not be woken; the element then waits for the next wake-up. An `enqueue_tick` of 0 is now.
  bool push(T&& element, uint64_t enqueue_tick = 0) {
    if (enqueue_tick == 0) enqueue_tick = tick_ms();
    std::optional<T> dropped;
    {
      const std::lock_guard lock(mutex_);
      if (limit_ != 0 && waiting_.size() > limit_) dropped.emplace(waiting_.drop());
      waiting_.append(std::move(element), enqueue_tick);
    }
    return is_valid() && wake_up_.notify();
  }

  // Drops what waits, and the figures.
  void clear() {
    typename backlog<T>::entries dropped;
    const std::lock_guard lock(mutex_);
    dropped = waiting_.clear();
  }

  // The figures since the last call. Always true.
  bool get_perf_counter(perf_counter_data& out) {
    const std::lock_guard lock(mutex_);
    out = waiting_.collect();
    return true;
  }

 private:
  static void on_readable(evutil_socket_t, short, void* queue) { static_cast<async_queue*>(queue)->process(); }

  void process() {
    wake_up_.drain();
    const auto self = lifetime_.watch();
    for (int handled = 0; handled < kMaxRun; ++handled) {
      if (!handle_oldest() || self.expired()) return;
    }
    wake_up_.notify();
  }

  bool handle_oldest() {
    std::unique_lock lock(mutex_);
    if (waiting_.empty()) return false;
    T element = waiting_.take();
    lock.unlock();
    run_guarded("async_queue", [&] { handler_(element); });
    return true;
  }

  event_fd wake_up_;
  c_handle<event, event_free> read_event_;
  callback<void(T&)> handler_;
  uint32_t limit_ = 0;
  std::mutex mutex_;
  backlog<T> waiting_;
  lifetime lifetime_;
};

}  // namespace sorvan
