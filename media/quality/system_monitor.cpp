/*
 * Turns audio frame counts, chain times and delays into figures on each tick, keeps some of them
 * as counters in the call's reporter if there is one, and publishes grades. onTick() drives it:
 * the audio rates and chain times come first, then two signals collect the queue and thread
 * figures, and judge() grades the result. previous_ carries the audio counts from one tick to the
 * next. The counters span a reporting interval and are zeroed once reported.
 */
#include "media/quality/system_monitor.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

#include "commons/log/log.h"
#include "commons/queue/perf_counter.h"
#include "engine/context/call_context.h"
#include "media/packets/quality_text.h"
#include "media/quality/stat_math.h"
#include "report/reporter/call_reporter.h"

namespace sorvan {
namespace {

// The worst figure that still earns each level; anything beyond is bad.
struct Limits {
  int64_t excellent;
  int64_t good;
  int64_t poor;
};

// Graded with greater_equal: 47 frames a second are good, 39 are bad.
constexpr Limits kLeastFrameRate{49, 45, 40};
// Graded with less_equal: 20 ms is good, 21 is poor, 101 is bad.
constexpr Limits kMostQueueDelayMs{10, 20, 100};
constexpr Limits kMostTimerJitterMs{20, 30, 100};

// They hold the sums and maxima of one reporting interval.
constexpr Counter kIntervalCounters[] = {
    Counter::queueProcessed,     Counter::maxQueueDelayMs,       Counter::maxQueued,
    Counter::maxTimerJitterMs,   Counter::audioSendChainTime,    Counter::audioReceiveChainTime,
    Counter::videoSendChainTime, Counter::videoReceiveChainTime,
};

// Tries the strictest limit first, so `meets` has to point the way the table runs: greater_equal
// for falling limits, less_equal for rising ones.
Quality grade(int64_t figure, auto meets, const Limits& limits) {
  if (meets(figure, limits.excellent)) return kQualityExcellent;
  if (meets(figure, limits.good)) return kQualityGood;
  return meets(figure, limits.poor) ? kQualityPoor : kQualityBad;
}

// 200 packets that took 80 ms together average 20 ms per 50; no packets give 0.
int averageOf(const SystemMonitor::ChainTime& time) {
  return static_cast<int>(stat_math::msPer50(time.ms, time.packets));
}

// Keeps the peak of the interval, where setting the counter alone would leave the latest value.
void raiseCounter(CallReporter& reporter, Counter counter, int32_t value) {
  reporter.setCounter(counter, std::max(reporter.counter(counter), value));
}

}  // namespace

SystemMonitor::SystemMonitor(CallContext& context, const CallStatSources& sources)
    : context_(context), sources_(sources) {
  CallSignals& signals = context_.signals();
  // These two tell of a new public address and a new gateway, neither of which the monitor probes.
  signals.kavcEvent.connect(this, [](const KavcEventData&) {});
  signals.networkChanged.connect(this, [](bool /*ipv6OnlyChanged*/, int32_t /*oldType*/, int32_t /*newType*/) {});
  signals.countersReported.connect(this, &SystemMonitor::onCountersReported);
  publish({});
}

void SystemMonitor::onTick(int32_t elapsedMs) {
  // Early and late ticks count alike: 1970 and 2030 ms both give a jitter of 30.
  const int32_t timerJitterMs = std::abs(elapsedMs - kTickMs);
  measureAudio(elapsedMs);
  takeChainTimes(elapsedMs);

  perf_counter_data queues;
  perf_counter_data threads;
  // The slots have to fill in the figures before emit() returns, as they are read right after.
  context_.signals().collectQueueStats.emit(queues);
  context_.signals().collectTaskStats.emit(threads);
  countDelays(queues, timerJitterMs);

  // On the first tick previous_ held no earlier reading, so the rates are not fit to be graded.
  // The counters have been updated all the same.
  if (!std::exchange(isFirstTick_, false)) judge(queues.max_delay_ms, threads.max_delay_ms, timerJitterMs);
}

void SystemMonitor::measureAudio(int32_t elapsedMs) {
  using stat_math::growth;
  MediaStatistics now;
  // Without new statistics the rates of the last successful reading stand.
  if (!sources_.mediaStatistics(now)) return;

  // A growth of 100 frames in 2000 ms makes a rate of 50.
  recordingRate_ = stat_math::perSecond(growth(now.recordedFrames, previous_.recordedFrames), elapsedMs);
  playoutRate_ = stat_math::perSecond(growth(now.playedFrames, previous_.playedFrames), elapsedMs);
  const int32_t frames = growth(now.encodedFrames, previous_.encodedFrames);
  log(LogLevel::debug, "[ep] audio encoder/decoder %d/%d ms/50 frames",
      static_cast<int>(stat_math::msPer50(growth(now.encodeMs, previous_.encodeMs), frames)),
      static_cast<int>(stat_math::msPer50(growth(now.decodeMs, previous_.decodeMs), frames)));
  // Replaced last, because each growth above compares against the older reading.
  previous_ = now;
}

void SystemMonitor::takeChainTimes(int32_t elapsedMs) {
  // Takes the totals and clears them in one step, so each tick sees only its own packets. The
  // names bind by the order of the fields in ChainTimes, and since all have one type, reordering
  // those would swap figures without an error.
  const auto [sentAudio, receivedAudio, sentVideo, receivedVideo] = std::exchange(chainTimes_, {});
  const int64_t totalMs = sentAudio.ms + receivedAudio.ms + sentVideo.ms + receivedVideo.ms;
  log(LogLevel::debug, "[ep] sdk audio tx/rx time %d/%d video tx/rx time %d/%d ms/50 frames, total %d ms",
      averageOf(sentAudio), averageOf(receivedAudio), averageOf(sentVideo), averageOf(receivedVideo),
      static_cast<int>(stat_math::perSecond(totalMs, elapsedMs)));

  CallReporter* reporter = sources_.reporter;
  if (reporter == nullptr) return;
  // Each tick overwrites these averages, so a report carries those of the latest tick, unlike the
  // sums and peaks of countDelays().
  reporter->setCounter(Counter::audioSendChainTime, averageOf(sentAudio));
  reporter->setCounter(Counter::audioReceiveChainTime, averageOf(receivedAudio));
  reporter->setCounter(Counter::videoSendChainTime, averageOf(sentVideo));
  reporter->setCounter(Counter::videoReceiveChainTime, averageOf(receivedVideo));
}

void SystemMonitor::countDelays(const perf_counter_data& queues, int32_t timerJitterMs) const {
  CallReporter* reporter = sources_.reporter;
  if (reporter == nullptr) return;
  reporter->addCounter(Counter::queueProcessed, queues.processed);
  raiseCounter(*reporter, Counter::maxQueueDelayMs, queues.max_delay_ms);
  raiseCounter(*reporter, Counter::maxQueued, queues.queued);
  raiseCounter(*reporter, Counter::maxTimerJitterMs, timerJitterMs);
}

void SystemMonitor::judge(int32_t queueDelayMs, int32_t threadDelayMs, int32_t timerJitterMs) {
  log(LogLevel::debug, "[ep] pickup i/o %d/%d timer %d", queueDelayMs, threadDelayMs, timerJitterMs);
  // The larger delay decides: 15 ms in the queues and 120 in the threads grade as bad.
  const Quality queues = grade(std::max(queueDelayMs, threadDelayMs), std::less_equal(), kMostQueueDelayMs);
  const Quality timer = grade(timerJitterMs, std::less_equal(), kMostTimerJitterMs);
  // The throughput is to be the worse of two grades, which std::max yields only while the Quality
  // values rise from excellent to bad.
  publish({.audioRecording = grade(recordingRate_, std::greater_equal(), kLeastFrameRate),
           .audioPlayout = grade(playoutRate_, std::greater_equal(), kLeastFrameRate),
           .systemThroughput = std::max(queues, timer)});
}

void SystemMonitor::publish(const EndpointQualityData& quality) {
  log(LogLevel::debug, "[ep] A/recoding %s A/playout %s S/CPU %s S/throughput %s",
      qualityToString(quality.audioRecording), qualityToString(quality.audioPlayout),
      qualityToString(quality.systemCpu), qualityToString(quality.systemThroughput));
  context_.signals().endpointQuality.emit(quality);
}

void SystemMonitor::onCountersReported() {
  if (sources_.reporter == nullptr) return;
  // Zeroing also lets raiseCounter() find a new peak; otherwise the old one would stand in later
  // intervals.
  for (const Counter counter : kIntervalCounters) sources_.reporter->setCounter(counter, 0);
}

}  // namespace sorvan
