#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace sorvan {

// How a queue has fared since it was last asked.
struct perf_counter_data {
  int32_t queued = 0;
  int32_t processed = 0;
  int32_t average_delay_ms = 0;
  int32_t max_delay_ms = 0;

  // Folds another queue's figures in: the counts add up, and the worse delays stand.
  void add(const perf_counter_data& other) {
    queued += other.queued;
    processed += other.processed;
    average_delay_ms = std::max(average_delay_ms, other.average_delay_ms);
    max_delay_ms = std::max(max_delay_ms, other.max_delay_ms);
  }

  bool operator==(const perf_counter_data&) const = default;
};

// Sums up how long the elements of one queue waited. The queue's lock guards it.
class perf_counter {
 public:
  void record_take(uint64_t enqueue_tick, uint64_t dequeue_tick) {
    const auto delay_ms = static_cast<int32_t>(dequeue_tick - enqueue_tick);
    total_delay_ms_ += static_cast<uint32_t>(delay_ms);
    max_delay_ms_ = std::max(max_delay_ms_, delay_ms);
    ++processed_;
  }

  perf_counter_data get(size_t queued) const {
    return {.queued = static_cast<int32_t>(queued),
            .processed = static_cast<int32_t>(processed_),
            .average_delay_ms = static_cast<int32_t>(processed_ == 0 ? 0 : total_delay_ms_ / processed_),
            .max_delay_ms = max_delay_ms_};
  }

 private:
  uint32_t total_delay_ms_ = 0;
  uint32_t processed_ = 0;
  int32_t max_delay_ms_ = 0;
};

}  // namespace sorvan
