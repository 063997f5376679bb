#pragma once

#include <cstdint>

namespace sorvan {

class CallReporter;

// What has been carried since the call began. The figures wrap.
struct TrafficTotals {
  uint32_t txBytes = 0;
  uint32_t rxBytes = 0;
  uint32_t txPackets = 0;
  uint32_t rxPackets = 0;
  uint32_t audioSentBytes = 0;  // of payload
  uint32_t audioReceivedBytes = 0;
  uint32_t broadcastSentBytes = 0;
  uint32_t broadcastReceivedBytes = 0;
  uint32_t reportBytes = 0;
  uint32_t p2pBytes = 0;
};

// Turns the last two readings of the totals into rates, which are 0 until there are two.
class TrafficMeter {
 public:
  void read(const TrafficTotals& totals, int32_t elapsedMs);

  uint32_t txBytes() const { return latest_.txBytes; }
  uint32_t rxBytes() const { return latest_.rxBytes; }
  uint16_t txKbps() const { return kbps(&TrafficTotals::txBytes); }
  uint16_t rxKbps() const { return kbps(&TrafficTotals::rxBytes); }

  void writeCounters(CallReporter& reporter) const;

 private:
  using Total = uint32_t TrafficTotals::*;

  uint32_t growth(Total total) const { return latest_.*total - previous_.*total; }
  uint16_t kbps(Total bytes) const;

  TrafficTotals previous_;
  TrafficTotals latest_;
  int32_t elapsedMs_ = 0;  // between the two
  bool hasReading_ = false;
};

}  // namespace sorvan
