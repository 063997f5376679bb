#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

namespace sorvan::standin {

inline constexpr int kMsPerSecond = 1000;
inline constexpr int kStatisticsPeriodMs = 2000;

// Says when something periodic is due, without drift. The first time is one period after it is first asked.
class Cadence {
 public:
  // True once for each period that has passed, but never for more than a second's worth after a stall.
  bool isDue(uint64_t nowMs, double periodMs) {
    const auto now = static_cast<double>(nowMs);
    lastMs_ = std::max(lastMs_.value_or(now), now - periodMs - kMsPerSecond);
    if (now < *lastMs_ + periodMs) return false;
    *lastMs_ += periodMs;
    return true;
  }

 private:
  std::optional<double> lastMs_;
};

}  // namespace sorvan::standin
