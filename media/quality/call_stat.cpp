/*
 * Gathers the figures of one call and hands them out at timer ticks. The packet hooks add to
 * tally_, totals_ and the chain times; onTimer then calls updateRates, which refreshes the
 * duration and the traffic rates that the log, the reporter and the application's statistics read
 * afterwards. A push empties tally_, while the traffic totals run on for the whole call. The
 * destructor measures once more before it raises the leave event.
 */
#include "media/quality/call_stat.h"

#include <algorithm>
#include <utility>

#include "commons/log/log.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "media/packets/packet_observer_filter.h"
#include "media/quality/audio_path_counters.h"
#include "media/quality/stat_math.h"
#include "media/quality/stat_text.h"
#include "report/channel/report_service.h"
#include "report/reporter/call_reporter.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

// Each is due at the first tick after that long.
constexpr uint64_t kSummaryAfterMs = 30000;
constexpr uint64_t kPushAfterMs = 5000;

// Fit to divide by.
int32_t msBetween(uint64_t earlier, uint64_t later) {
  // Equal times give 1, so the result is never 0. Should `later` lie before `earlier`, the
  // unsigned difference wraps to a huge number and is cut to INT32_MAX.
  return static_cast<int32_t>(std::clamp<uint64_t>(later - earlier, 1, INT32_MAX));
}

// A device that gives nothing at all is merely off.
bool isMalfunction(int32_t framesPerSecond) {
  constexpr int32_t kLeastHealthyRate = 40;
  return framesPerSecond > 0 && framesPerSecond < kLeastHealthyRate;
}

void takeStageTimes(CallReporter& reporter, IPacketObserverFilter& stage) {
  const auto take = [&reporter](Counter counter, PacketTimeCounter& time) {
    const PacketTimeCounter::Totals totals = time.take();
    reporter.setCounter(counter, stat_math::msPer50(totals.ms, totals.count));
  };
  take(Counter::audioSendStageTime, stage.sentAudio);
  take(Counter::audioReceiveStageTime, stage.receivedAudio);
  take(Counter::videoSendStageTime, stage.sentVideo);
  take(Counter::videoReceiveStageTime, stage.receivedVideo);
}

// Own audio and the peers' video muted, for example, give 0x1 | 0x8 = 0x9.
int32_t muteFlags(const CallParameters& parameters) {
  constexpr int32_t kOwnAudio = 0x1;
  constexpr int32_t kPeersAudio = 0x2;
  constexpr int32_t kOwnVideo = 0x4;
  constexpr int32_t kPeersVideo = 0x8;
  return (parameters.audio.muteMe.value() ? kOwnAudio : 0) | (parameters.audio.mutePeers.value() ? kPeersAudio : 0) |
         (parameters.video.muteMe.value() ? kOwnVideo : 0) | (parameters.video.mutePeers.value() ? kPeersVideo : 0);
}

}  // namespace

// monitor_ is given the member sources_, because the parameter has been moved from by then;
// sources_ must stay declared before monitor_.
CallStat::CallStat(CallContext& context, CallStatSources sources)
    : context_(context), sources_(std::move(sources)), monitor_(context, sources_), startTime_(now_ms()) {
  event_engine& loop = context_.context().eventEngine();
  // updateRates takes these counters as the call's totals, so they have to start at zero with it.
  loop.traffic = {};
  timer_ = loop.create_timer([this] { onTimer(); }, SystemMonitor::kTickMs);
}

CallStat::~CallStat() {
  // Takes in the stretch since the last tick, which the log line and the leave event would
  // otherwise lack.
  updateRates(tick_ms());
  log(LogLevel::info, "**CALL STATS: duration %s, tx %s bytes, rx %s bytes, total %s bytes",
      durationText(durationSeconds_).c_str(), sizeText(traffic_.txBytes()).c_str(),
      sizeText(traffic_.rxBytes()).c_str(), sizeText(uint64_t{traffic_.txBytes()} + traffic_.rxBytes()).c_str());
  context_.notification().onLeaveChannel(rtcStats());
}

void CallStat::onLocalAudioPacket(const audio_packet_t& packet) {
  totals_.audioSentBytes += static_cast<uint32_t>(packet.payload.size());
  // Only regular packets set the codec and count as audio.sent. Counting comes before sending, so
  // a packet that then fails stays in the count.
  if (packet.regular != 0) {
    ++tally_.audio.sent;
    lastAudioCodec_ = packet.codec;
  } else {
    ++tally_.otherAudioSent;
  }
}

void CallStat::onLocalVideoPacket(const video_packet_t& packet) {
  ++tally_.video.sent;
  lastVideoCodec_ = packet.codec;
}

void CallStat::onAudioSent(bool failed, uint64_t ms) {
  if (failed) ++tally_.audio.sendFailures;
  monitor_.chainTimes().sentAudio.add(ms);
}

void CallStat::onVideoSent(bool failed, uint64_t ms) {
  if (failed) ++tally_.video.sendFailures;
  monitor_.chainTimes().sentVideo.add(ms);
}

void CallStat::onAudioReceived(const audio_packet_t& packet, bool consumed, uint64_t ms) {
  ++tally_.audio.received;
  if (consumed) ++tally_.audio.consumed;
  // The receive chain may have taken the payload by now, so the bytes are counted by `length`.
  totals_.audioReceivedBytes += packet.length;
  monitor_.chainTimes().receivedAudio.add(ms);
}

void CallStat::onVideoReceived(bool consumed, uint64_t ms) {
  ++tally_.video.received;
  if (consumed) ++tally_.video.consumed;
  monitor_.chainTimes().receivedVideo.add(ms);
}

void CallStat::onVideoStats(const PVideoStats::LocalSummary& local, const PVideoStats::RemoteSummary& remote) {
  tally_.add(local);
  tally_.add(remote);
  log(LogLevel::debug, "[ep] video encoder/decoder %d/%d ms/10 frames",
      static_cast<int>(stat_math::msPer50(local.encoder.encodeMs, local.encoder.encodedFrames)),
      static_cast<int>(stat_math::msPer50(remote.decoder.decodeMs, remote.decoder.decodedFrames)));
}

void CallStat::onTimer() {
  const uint64_t now = tick_ms();
  // Must come before updateRates, which sets lastTick_. Both periods begin at the first tick,
  // where the differences are 0 and nothing is logged or pushed.
  if (!lastTick_) lastSummary_ = lastPush_ = now;
  updateRates(now);
  if (now - lastSummary_ > kSummaryAfterMs) {
    lastSummary_ = now;
    logSummary();
  }
  if (now - lastPush_ > kPushAfterMs) {
    // Measures the real time since the last push, and restarts the period even without a reporter.
    // With ticks 2000 ms apart, 4000 is not enough and the push comes at 6000.
    const int32_t intervalMs = msBetween(std::exchange(lastPush_, now), now);
    if (sources_.reporter != nullptr) pushCounters(*sources_.reporter, intervalMs);
  }
  context_.notification().onRtcStats(rtcStats());
}

void CallStat::updateRates(uint64_t now) {
  // Without an earlier tick there is nothing to measure from, so the nominal tick length stands
  // in, also when the call ends before the first tick.
  const int32_t elapsedMs = lastTick_ ? msBetween(*lastTick_, now) : SystemMonitor::kTickMs;
  lastTick_ = now;
  monitor_.onTick(elapsedMs);

  EngineContext& engine = context_.context();
  const traffic_counters& carried = engine.eventEngine().traffic;
  // The sources keep running totals, hence assigned and not added; the audio and broadcast bytes
  // in totals_ are added by the packet hooks instead.
  totals_.txBytes = carried.tx_bytes;
  totals_.rxBytes = carried.rx_bytes;
  totals_.txPackets = carried.tx_packets;
  totals_.rxPackets = carried.rx_packets;
  totals_.reportBytes = engine.getReportService().txBytes();
  totals_.p2pBytes = directPath().txBytes;
  traffic_.read(totals_, elapsedMs);

  // The wall clock may have been set back.
  durationSeconds_ = static_cast<uint32_t>((std::max(now_ms(), startTime_) - startTime_) / kMsPerSecond);
  const uint32_t txKbps = traffic_.txKbps();
  const uint32_t rxKbps = traffic_.rxKbps();
  log(LogLevel::debug, "byte rate (kbps): tx=%u, rx=%u, total=%u", txKbps, rxKbps, txKbps + rxKbps);
}

void CallStat::logSummary() const {
  if (!is_log_enabled(LogLevel::info)) return;
  log(LogLevel::info, "**CALL STATS: duraton %s cpu app/total 0.0/0.0 tx/rx: %s/%s kbps %s/%s bytes",
      durationText(durationSeconds_).c_str(), sizeText(traffic_.txKbps()).c_str(), sizeText(traffic_.rxKbps()).c_str(),
      sizeText(traffic_.txBytes()).c_str(), sizeText(traffic_.rxBytes()).c_str());
}

void CallStat::pushCounters(CallReporter& reporter, int32_t intervalMs) {
  updateMediaStats(reporter, intervalMs);
  // tally_ starts again from zero while the old counts are written, so they cover one interval.
  std::exchange(tally_, {}).writeCounters(reporter, intervalMs);
  if (sources_.packetStage != nullptr) takeStageTimes(reporter, *sources_.packetStage);
  traffic_.writeCounters(reporter);
  reporter.setCounter(Counter::p2pDelayMs, directPath().delayMs);
  reporter.setCounter(Counter::remoteUsers, sources_.remoteUserCount());
  reporter.setCounter(Counter::muteFlags, muteFlags(context_.parameters()));
  reporter.reportCounters();
}

void CallStat::updateMediaStats(CallReporter& reporter, int32_t intervalMs) {
  MediaStatistics now;
  if (!sources_.mediaStatistics(now)) return clearAudioPipelineRates(reporter);

  writeAudioPathCounters(reporter, lastPushed_, now, intervalMs);
  lastPushed_ = now;
  reporter.setCounter(Counter::audioCodec, lastAudioCodec_);
  reporter.setCounter(Counter::videoCodec, lastVideoCodec_);

  RtcEngineNotification& notification = context_.notification();
  // Reads back the rates that writeAudioPathCounters has just set, so it has to follow that call.
  // The warning returns at each push while the rate stays between 1 and 39.
  if (isMalfunction(reporter.counter(Counter::recordedFrameRate))) notification.onWarning(kWarnRecordingMalfunction);
  if (isMalfunction(reporter.counter(Counter::playedFrameRate))) notification.onWarning(kWarnPlayoutMalfunction);
}

CallStatSources::DirectPath CallStat::directPath() const {
  // Calling an empty std::function would throw; a call without a direct path reads as zeros.
  return sources_.directPath ? sources_.directPath() : CallStatSources::DirectPath{};
}

int CallStat::networkQuality() const {
  if (context_.getNetworkType() == kNetworkDisconnected) return kQualityDown;
  if (!context_.connected() || !sources_.linkLevels) return kQualityUnknown;
  const auto [uplink, downlink] = sources_.linkLevels();
  // An unknown downlink decides alone; otherwise the larger level counts.
  return downlink == kQualityUnknown ? downlink : std::max(uplink, downlink);
}

RtcStats CallStat::rtcStats() const {
  // The remote users leave out this user, hence the 1 added to userCount.
  return {.duration = durationSeconds_,
          .txBytes = traffic_.txBytes(),
          .rxBytes = traffic_.rxBytes(),
          .txKbps = traffic_.txKbps(),
          .rxKbps = traffic_.rxKbps(),
          .networkQuality = networkQuality(),
          .userCount = sources_.remoteUserCount() + 1};
}

}  // namespace sorvan
