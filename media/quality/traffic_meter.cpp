#include "media/quality/traffic_meter.h"

#include <algorithm>
#include <utility>

#include "commons/util/units.h"
#include "media/quality/stat_math.h"
#include "report/reporter/call_reporter.h"

namespace sorvan {

void TrafficMeter::read(const TrafficTotals& totals, int32_t elapsedMs) {
  previous_ = std::exchange(latest_, totals);
  // The direct path counts from 0 again whenever it starts over.
  if (latest_.p2pBytes < previous_.p2pBytes) previous_.p2pBytes = 0;
  if (std::exchange(hasReading_, true)) elapsedMs_ = elapsedMs;
}

uint16_t TrafficMeter::kbps(Total bytes) const {
  return static_cast<uint16_t>(std::min<int64_t>(stat_math::kbps(growth(bytes), elapsedMs_), UINT16_MAX));
}

void TrafficMeter::writeCounters(CallReporter& reporter) const {
  reporter.setCounter(Counter::txKilobytes, txBytes() / kBytesPerKilobyte);
  reporter.setCounter(Counter::rxKilobytes, rxBytes() / kBytesPerKilobyte);
  reporter.setCounter(Counter::txPacketRate, stat_math::perSecond(growth(&TrafficTotals::txPackets), elapsedMs_));
  reporter.setCounter(Counter::rxPacketRate, stat_math::perSecond(growth(&TrafficTotals::rxPackets), elapsedMs_));
  reporter.setCounter(Counter::txKbps, txKbps());
  reporter.setCounter(Counter::rxKbps, rxKbps());
  reporter.setCounter(Counter::audioSentKbps, kbps(&TrafficTotals::audioSentBytes));
  reporter.setCounter(Counter::audioReceivedKbps, kbps(&TrafficTotals::audioReceivedBytes));
  reporter.setCounter(Counter::broadcastSentKbps, kbps(&TrafficTotals::broadcastSentBytes));
  reporter.setCounter(Counter::broadcastReceivedKbps, kbps(&TrafficTotals::broadcastReceivedBytes));
  reporter.setCounter(Counter::reportKbps, kbps(&TrafficTotals::reportBytes));
  reporter.setCounter(Counter::p2pKbps, kbps(&TrafficTotals::p2pBytes));
}

}  // namespace sorvan
