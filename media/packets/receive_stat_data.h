#pragma once

#include <cstdint>
#include <tuple>
#include <vector>

namespace sorvan {

// The stretch of a stream that a report speaks of.
struct AudioReportStat {
  static constexpr int32_t kNoBegin = -1;

  int32_t begin = 0;      // the first sequence number
  uint16_t expected = 0;  // how many follow from there
  uint16_t duration = 0;  // ms
  uint64_t start = 0;     // ms

  static auto fields(auto& self) { return std::tie(self.begin, self.expected, self.duration, self.start); }
};

// How one window of a sender's packets arrived. A packet's delay is how much longer it took than the window's fastest.
struct simple_receive_stat_data {
  AudioReportStat window;
  uint16_t byteRate = 0;  // payload bytes a second
  uint16_t base = 0;      // when the first packet would have arrived without delay, from the window's start

  // Percentiles of the delays, in ms.
  uint16_t j100 = 0;
  uint16_t j95 = 0;
  uint16_t j90 = 0;
  uint16_t j80 = 0;
  std::vector<uint16_t> history;

  // Percentages of the expected packets.
  uint8_t lost = 0;       // missing, or delayed by 400 ms or more
  uint8_t lateLost = 0;   // missing, or delayed by 800 ms or more
  uint8_t plainLost = 0;  // missing

  uint16_t delay = 0;  // ms from the sender to here, by the round-trip times

  static auto fields(auto& self) {
    return std::tie(self.window, self.byteRate, self.base, self.j100, self.j95, self.j90, self.j80, self.history,
                    self.lost, self.lateLost, self.plainLost, self.delay);
  }
};

}  // namespace sorvan
