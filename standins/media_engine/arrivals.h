#pragma once

#include <algorithm>
#include <cstdint>

namespace sorvan::standin {

// The packets of one stream that arrived during one statistics period.
struct Arrivals {
  void add(uint16_t sequence) {
    if (packets++ == 0) first = last = sequence;
    if (static_cast<int16_t>(sequence - last) > 0) last = sequence;
  }

  uint16_t expected() const { return packets == 0 ? 0 : static_cast<uint16_t>(last - first + 1); }
  uint16_t lost() const { return expected() - std::min(packets, expected()); }
  uint16_t lossPercent() const { return expected() == 0 ? 0 : lost() * 100 / expected(); }

  uint16_t packets = 0;
  uint16_t first = 0;
  uint16_t last = 0;
};

}  // namespace sorvan::standin
