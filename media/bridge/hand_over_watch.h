#pragma once

#include <atomic>
#include <cstdint>

namespace sorvan {

// How steadily the media library hands over packets of one kind. Its thread notes; the worker asks.
class HandOverWatch {
 public:
  // A `tick` of 0 is none.
  void restart(uint64_t tick) {
    lastTick_ = tick;
    largestGapMs_ = 0;
  }

  void note(uint64_t tick) {
    const uint64_t gapMs = silenceMs(tick);
    lastTick_ = tick;
    if (gapMs > largestGapMs_) largestGapMs_ = static_cast<uint32_t>(gapMs);
  }

  // Since the last hand-over; 0 when there was none.
  uint64_t silenceMs(uint64_t tick) const {
    const uint64_t last = lastTick_;
    return last != 0 && tick > last ? tick - last : 0;
  }

  // Since this was last asked.
  uint32_t takeLargestGapMs() { return largestGapMs_.exchange(0); }

 private:
  std::atomic<uint64_t> lastTick_ = 0;
  std::atomic<uint32_t> largestGapMs_ = 0;
};

}  // namespace sorvan
