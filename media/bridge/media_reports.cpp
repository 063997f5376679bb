/*
 * Turns the counters that the media library gathered over an interval into the audio report and
 * the video statistics that the engine publishes. For video, each stream's counts become rates
 * over its own interval, while the raw counts go into the summaries beside them. The functions
 * keep no state, so the result depends on the arguments alone.
 */
#include "media/bridge/media_reports.h"

#include <algorithm>

#include "media/quality/stat_math.h"
#include "sorvan/media/video_engine.h"

namespace sorvan {
namespace {

uint32_t kbps(uint32_t bytes, uint32_t intervalMs) { return static_cast<uint32_t>(stat_math::kbps(bytes, intervalMs)); }

// One more than was counted, so that a steady rate is not rounded down by the frame that just missed the interval.
uint32_t perSecond(uint32_t count, uint32_t intervalMs) {
  // With 29 frames in 2000 ms, 30 are passed on, which makes 15 a second where 29 would make 14.5.
  // Widening to 64 bits first keeps the largest count from wrapping to 0.
  return static_cast<uint32_t>(stat_math::perSecond(int64_t{count} + 1, intervalMs));
}

PVideoStats::SentStream ratesOf(const SentStreamStatistics& sent, uint32_t intervalMs) {
  return {.width = sent.width,
          .height = sent.height,
          .codec = sent.codec,
          .kbps = kbps(sent.bytes, intervalMs),
          .frameRate = perSecond(sent.frames, intervalMs),
          .quantizer = sent.quantizer,
          .packetRate = perSecond(sent.packets, intervalMs)};
}

PVideoStats::SentCounts countsOf(const SentStreamStatistics& sent) {
  return {.bytes = sent.bytes, .frames = sent.frames, .packets = sent.packets};
}

PVideoStats::Remote ratesOf(const RemoteVideoStatistics& remote) {
  return {.uid = remote.uid,
          .rttMs = remote.rttMs,
          .kbps = kbps(remote.bytes, remote.intervalMs),
          .frameRate = perSecond(remote.frames, remote.intervalMs),
          .packetRate = perSecond(remote.packets, remote.intervalMs),
          .width = remote.width,
          .height = remote.height,
          .lossPercent = remote.lossPercent,
          .bytes = remote.bytes,
          .flags = remote.stream == kVideoStreamLow ? PVideoStats::Remote::kLowStream : 0,
          .delayMs = remote.delayMs,
          .frozenMs = remote.frozenMs,
          .intervalMs = remote.intervalMs,
          .decoder = remote.decoder};
}

void add(PVideoStats::RemoteSummary& summary, const RemoteVideoStatistics& remote) {
  using Counters = VideoDecoderCounters;
  // Each named counter is summed over the users. A counter that is missing from this list stays
  // out of the summary.
  for (const auto counter : {&Counters::packets, &Counters::failedFrames, &Counters::decodedFrames,
                             &Counters::droppedFrames, &Counters::renderedFrames, &Counters::decodeMs}) {
    summary.decoder.*counter += remote.decoder.*counter;
  }
  // The users' intervals overlap in time, so they are not added up: 2000 ms and 1800 ms give 2000
  // ms.
  summary.intervalMs = std::max(summary.intervalMs, remote.intervalMs);
}

}  // namespace

PAudioReport_v4 makeAudioReport(const AudioReceiveStatistics& statistics, uint64_t arrivalMs, uint32_t linkDelayMs) {
  // Tested on the value as the library gave it, before `first` is narrowed to 16 bits. Without a
  // first sequence there is nothing to subtract from, and 0 packets are expected.
  const bool hasSequences = statistics.firstSequence != AudioReportStat::kNoBegin;
  const auto first = static_cast<uint16_t>(statistics.firstSequence);
  PAudioReport_v4 report;
  // The cast makes the difference right across a wrap of the 16-bit sequence: from 65530 to 4 it
  // is -65526, which becomes 10. The start is the arrival time less the age, so a report that
  // arrives at 50000 with an age of 2000 starts at 48000.
  report.stat = {.begin = statistics.firstSequence,
                 .expected = static_cast<uint16_t>(hasSequences ? statistics.lastSequence - first : 0),
                 .duration = statistics.ageMs,
                 .start = arrivalMs - statistics.ageMs};
  report.delay = static_cast<uint16_t>(statistics.delayMs + linkDelayMs);
  report.bufferDelay = static_cast<uint16_t>(statistics.bufferDelayMs);
  report.loss = statistics.lossPercent;
  report.extra = static_cast<uint16_t>(statistics.jitterMs);
  return report;
}

PVideoStats makeVideoStats(const LocalVideoStatistics& local, std::span<const RemoteVideoStatistics> remotes) {
  PVideoStats stats;
  stats.local = {.high = ratesOf(local.high, local.intervalMs),
                 .low = ratesOf(local.low, local.intervalMs),
                 .uplink = local.uplink,
                 .intervalMs = static_cast<uint16_t>(local.intervalMs),
                 .encoder = local.encoder};
  stats.localSummary = {.encoder = local.encoder,
                        .high = countsOf(local.high),
                        .low = countsOf(local.low),
                        .intervalMs = local.intervalMs};
  for (const RemoteVideoStatistics& remote : remotes) {
    // Skipped before both steps below, so that an entry without a user is neither listed nor
    // counted in the summary.
    if (remote.uid == 0) continue;
    stats.remotes.push_back(ratesOf(remote));
    add(stats.remoteSummary, remote);
  }
  return stats;
}

}  // namespace sorvan
