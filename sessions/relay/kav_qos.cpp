#include "sessions/relay/kav_qos.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "commons/log/log.h"
#include "commons/time/clock.h"
#include "commons/time/elapsed.h"
#include "commons/util/units.h"
#include "engine/context/call_signals.h"
#include "media/packets/quality_band.h"
#include "media/packets/quality_text.h"
#include "sessions/link_listener.h"
#include "sessions/link_peers.h"
#include "sessions/packets/kav_qos_data.h"
#include "sessions/packets/relay_packets.h"
#include "sessions/packets/relay_report_packets.h"

namespace sorvan {
namespace {

// The round-trip time is the mean of the best among the latest samples, so that a passing queue does not show in it.
constexpr size_t kRttSamples = 8;
constexpr size_t kBestRttSamples = 4;

constexpr int32_t kTooFewToGrade = 90;
constexpr int64_t kAllLost = kHundredPercent;
// A count that stands in for a loss must not pass for a percentage.
constexpr int32_t kLeastCount = kAllLost + 1;

// In whole percent.
constexpr QualityBand kLossLevels[] = {
    {0, kQualityExcellent}, {9, kQualityGood}, {29, kQualityPoor}, {49, kQualityBad}};

// One direction over one interval.
struct Grading {
  int32_t sent = 0;
  int32_t received = 0;
  Quality level = kQualityUnknown;
  int32_t value = 0;
};

Grading grade(uint32_t sentCount, uint32_t receivedCount) {
  const auto sent = static_cast<int32_t>(sentCount);
  const auto received = static_cast<int32_t>(receivedCount);
  if (sent <= kTooFewToGrade) return {sent, received};
  if (sent < received) {
    // One packet may have overtaken the ping or the pong; with more, the counts say nothing.
    const Quality level = received == sent + 1 ? kQualityExcellent : kQualityUnknown;
    return {sent, received, level, std::max(received, kLeastCount)};
  }
  const auto loss = static_cast<int32_t>(std::min((int64_t{sent} - received) * kAllLost / sent, kAllLost));
  return {sent, received, qualityIn(kLossLevels, loss), loss};
}

void logGradings(int32_t link, const Grading& down, const Grading& up) {
  if (down.sent < down.received) {
    log(LogLevel::debug, "[ch%d] kav tx (%d) < client rx (%d)", link, down.sent, down.received);
  }
  if (up.sent < up.received) log(LogLevel::debug, "[ch%d] client tx (%d) < kav rx (%d)", link, up.sent, up.received);
  if (down.level > kQualityGood) {
    log(LogLevel::debug, "[ch%d] rx network quality: %s (%d/%d)", link, qualityToString(down.level), down.received,
        down.sent);
  }
  if (up.level > kQualityGood) {
    log(LogLevel::debug, "[ch%d] tx network quality: %s (%d/%d)", link, qualityToString(up.level), up.received,
        up.sent);
  }
  log(LogLevel::debug, "[ch%d] to client: %s %d/%d, to kav: %s %d/%d", link, qualityToString(down.level), down.sent,
      down.received, qualityToString(up.level), up.sent, up.received);
}

}  // namespace

void KavQos::Record::update(Quality newLevel, int32_t newValue) {
  const bool continues = newLevel == level || (newLevel >= kQualityBad && level >= kQualityBad);
  *this = {.count = continues ? count + 1 : 1, .level = newLevel, .value = newValue, .ts = tick_ms()};
}

KavQos::KavQos(int32_t link, CallSignals& signals, LinkListener& listener)
    : link_(link), signals_(signals), listener_(listener) {}

void KavQos::onPong(const PPong1_v3& pong) {
  const int32_t sample = ms_since(pong.echoedTs);
  if (sample > 0) updateRtt(sample);

  LinkPeers& peers = listener_.peers();
  peers.setVideoRtt(state_.rtt);
  for (const auto& [uid, peerRtt] : pong.peerRtt) peers.setPeerRtt(uid, peerRtt);

  gradeLoss(pong);
  signals_.kavQos.emit(link_, {.rtt = sample, .uplink = state_.uplink.value, .downlink = state_.downlink.value});
}

void KavQos::gradeLoss(const PPong1_v3& pong) {
  const Grading down = grade(pong.serverTx - state_.lastServerTx, state_.audioReceived);
  const Grading up = grade(pong.clientTx - state_.lastClientTx, pong.serverRx - state_.lastServerRx);
  logGradings(link_, down, up);

  if (down.level != kQualityUnknown) {
    state_.downlink.update(down.level, down.value);
    state_.lastServerTx = pong.serverTx;
    state_.audioReceived = 0;
  }
  if (up.level != kQualityUnknown) {
    state_.uplink.update(up.level, up.value);
    state_.lastClientTx = pong.clientTx;
    state_.lastServerRx = pong.serverRx;
  }
}

void KavQos::updateRtt(int32_t sample) {
  std::vector<uint16_t>& samples = state_.samples;
  if (samples.empty()) log(LogLevel::info, "[ch%d] rtt: %d", link_, static_cast<uint16_t>(sample));
  if (samples.size() == kRttSamples) samples.erase(samples.begin());
  samples.push_back(static_cast<uint16_t>(sample));

  std::array<uint16_t, kBestRttSamples> best{};
  const auto bestEnd = std::partial_sort_copy(samples.begin(), samples.end(), best.begin(), best.end());
  state_.rtt = static_cast<uint16_t>(std::accumulate(best.begin(), bestEnd, 0) / (bestEnd - best.begin()));
  listener_.updateRtt();
}

void KavQos::onSpeakerReport(const PSpeakerReport& report) {
  const simple_receive_stat_data& stat = report.stat;
  log(LogLevel::debug, "[ch%d] speaker stat uid:%u delay:%u j95:%u j100:%u lost:%u,%u,%u b/w:%u", link_, report.uid,
      stat.delay, stat.j95, stat.j100, stat.lost, stat.lateLost, stat.plainLost, stat.byteRate);
  const Quality level = qualityIn(kLossLevels, stat.lost);
  if (level > kQualityGood) log(LogLevel::debug, "[ch%d] tx2 network quality: %s", link_, qualityToString(level));
  state_.speaker.update(level, stat.lost);
  signals_.speakerReport.emit(link_, report);
}

void KavQos::onPresenterReport(const PPresenterReport& report) { signals_.presenterReport.emit(link_, report); }

}  // namespace sorvan
