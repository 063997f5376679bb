#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "report/reporter/counter.h"

namespace sorvan {

// One figure of a counter report.
struct CounterItem {
  int32_t id = 0;
  int64_t value = 0;                                // travels as 32 bits
  std::optional<int32_t> errorCode = std::nullopt;  // the error that `value` counts
};

// The counters and counted errors of one call, and what the report service has been told of them.
class CounterSet {
 public:
  CounterSet();

  // A counter keeps the low 32 bits of what it is given.
  int32_t get(Counter counter) const { return values_[indexOf(counter)]; }
  void set(Counter counter, int64_t value) { values_[indexOf(counter)] = static_cast<int32_t>(value); }

  void countError(int32_t code) { ++errorCounts_[code]; }

  // What a report would carry now. A 2G link can spare room for little.
  std::vector<CounterItem> dueItems(bool on2G) const;
  void markReported();

 private:
  static constexpr size_t indexOf(Counter counter) { return static_cast<size_t>(counter); }

  std::array<int32_t, kCounterCount> values_{};
  std::array<int32_t, kCounterCount> snapshot_{};
  std::map<int32_t, int32_t> errorCounts_;  // by code
};

}  // namespace sorvan
