#pragma once

#include <cstdint>
#include <deque>
#include <utility>

#include "commons/queue/perf_counter.h"
#include "commons/time/clock.h"

namespace sorvan {

// The elements that wait in a queue, oldest first, and the figures of their waiting. The queue's lock guards it.
// Whatever leaves is handed to the caller, who destroys it after unlocking: a destructor may use the queue.
template <class T>
class backlog {
 public:
  struct entry {
    T element;
    uint64_t enqueue_tick;
  };
  using entries = std::deque<entry>;

  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }

  void append(T&& element, uint64_t enqueue_tick) { entries_.push_back({std::move(element), enqueue_tick}); }

  // Removes the oldest element, and counts it as processed.
  [[nodiscard]] T take() {
    counter_.record_take(entries_.front().enqueue_tick, tick_ms());
    return drop();
  }

  // Removes the oldest element without counting it.
  [[nodiscard]] T drop() {
    T oldest = std::move(entries_.front().element);
    entries_.pop_front();
    return oldest;
  }

  // Removes every element and forgets the figures.
  [[nodiscard]] entries clear() {
    counter_ = {};
    return std::exchange(entries_, {});
  }

  // The figures since the last call.
  perf_counter_data collect() { return std::exchange(counter_, {}).get(size()); }

 private:
  entries entries_;
  perf_counter counter_;
};

}  // namespace sorvan
