#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "commons/util/units.h"

namespace sorvan::standin {

// Tells from the sequence numbers how much of a stream arrives.
class ArrivalMeter {
 public:
  struct Interval {
    uint16_t begin = 0;
    uint32_t expected = 0;
    uint32_t packets = 0;
    uint64_t bytes = 0;

    uint8_t lossPercent() const { return (expected - std::min(packets, expected)) * kHundredPercent / expected; }
  };

  void add(uint16_t seq, size_t bytes) {
    if (!std::exchange(started_, true)) current_.begin = seq;
    const auto ahead = static_cast<int16_t>(seq - current_.begin - current_.expected);
    if (ahead >= 0) current_.expected += ahead + 1;
    ++current_.packets;
    current_.bytes += bytes;
  }

  // Since the last time; nothing when the stream has not moved on.
  std::optional<Interval> take() {
    if (current_.expected == 0) return std::nullopt;
    return std::exchange(current_, {.begin = static_cast<uint16_t>(current_.begin + current_.expected)});
  }

 private:
  bool started_ = false;
  Interval current_;
};

}  // namespace sorvan::standin
