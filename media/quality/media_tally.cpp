/*
 * Sums the counts of the media library's reports and turns them, together with the packet counts
 * kept in the public members, into counters of the call report. Each MediaTally::add() overload
 * also sums the report's own interval, and the private writers rate the counts over that total, so
 * reports of different length weigh by their time. The packet counts have no interval of their own
 * and use the one passed to writeCounters(). Writing leaves the tally as it is, so a caller that
 * wants fresh figures has to start from a new one.
 */
#include "media/quality/media_tally.h"

#include "media/quality/stat_math.h"
#include "report/reporter/call_reporter.h"
#include "sorvan/media/audio_engine.h"

namespace sorvan {
namespace {

using stat_math::msPer50;
using stat_math::perSecond;

// Without an interval, the count is reported as it is.
int64_t rate(int64_t count, int64_t intervalMs) { return intervalMs == 0 ? count : perSecond(count, intervalMs); }

// Stays apart from rate() because a bandwidth goes out in kilobits per second, not in bytes; with
// no interval the plain byte count is passed on instead.
int64_t bitrate(int64_t bytes, int64_t intervalMs) {
  return intervalMs == 0 ? bytes : stat_math::kbps(bytes, intervalMs);
}

// The service's measure for a video codec: its time for ten frames, scaled from the frame rate to a rate of 50.
// Without frames the counter keeps its value.
void writeCodecTime(CallReporter& reporter, Counter counter, int64_t ms, int64_t frames, int64_t intervalMs) {
  // Say 30 frames took 300 ms of work within 2000 ms: the rate is 15 and the time for ten frames
  // is 100 ms, which msPer50 then scales from 15 to 50.
  constexpr int64_t kFrames = 10;
  const int64_t frameRate = rate(frames, intervalMs);
  // No frames give a rate of zero, so this also keeps ratio() from being called with zero frames.
  if (frameRate == 0) return;
  // Without an interval the frame count itself serves as the rate, and the time is taken unscaled.
  reporter.setCounter(counter, msPer50(intervalMs == 0 ? ms : stat_math::ratio(ms, kFrames, frames), frameRate));
}

}  // namespace

// 100 packets in 2000 ms and 50 in 1000 ms are kept as 150 in 3000 ms, which later gives 50 a
// second. A count added without its interval would inflate the rate.
void MediaTally::add(const AudioPlayoutCounters& playout) {
  playout_.underruns += playout.underruns;
  playout_.receivedPackets += playout.receivedPackets;
  playout_.lostPackets += playout.lostPackets;
  playout_.decodedFrames += playout.decodedFrames;
  playout_.concealedFrames += playout.concealedFrames;
  playout_.playedFrames += playout.playedFrames;
  playout_.intervalMs += playout.intervalMs;
}

void MediaTally::Stream::add(const PVideoStats::SentCounts& counts) {
  bytes += counts.bytes;
  frames += counts.frames;
  packets += counts.packets;
}

void MediaTally::add(const PVideoStats::LocalSummary& local) {
  // A size can't be summed, so the last report wins, while everything below accumulates.
  encoder_.width = local.encoder.captureWidth;
  encoder_.height = local.encoder.captureHeight;
  encoder_.capturedFrames += local.encoder.capturedFrames;
  encoder_.preprocessedFrames += local.encoder.preprocessedFrames;
  encoder_.encodedFrames += local.encoder.encodedFrames;
  encoder_.droppedFrames += local.encoder.droppedFrames;
  encoder_.renderedFrames += local.encoder.renderedFrames;
  encoder_.encodeMs += local.encoder.encodeMs;
  // Both streams are rated over this interval too, as they bring none of their own.
  encoder_.intervalMs += local.intervalMs;
  encoder_.high.add(local.high);
  encoder_.low.add(local.low);
}

// Summaries are not told apart by where they came from: they run into one total of counts, decode
// time and interval.
void MediaTally::add(const PVideoStats::RemoteSummary& remote) {
  decoder_.packets += remote.decoder.packets;
  decoder_.failedFrames += remote.decoder.failedFrames;
  decoder_.decodedFrames += remote.decoder.decodedFrames;
  decoder_.droppedFrames += remote.decoder.droppedFrames;
  decoder_.renderedFrames += remote.decoder.renderedFrames;
  decoder_.decodeMs += remote.decoder.decodeMs;
  decoder_.intervalMs += remote.intervalMs;
}

void MediaTally::writeCounters(CallReporter& reporter, int32_t intervalMs) const {
  writePlayout(reporter);
  writeEncoder(reporter);
  writeDecoder(reporter);
  writePackets(reporter, intervalMs);
}

void MediaTally::writePlayout(CallReporter& reporter) const {
  // Zero until a report has come in; the counts are zero then as well, and rate() passes them on
  // without dividing.
  const int64_t ms = playout_.intervalMs;
  reporter.setCounter(Counter::playoutUnderruns, playout_.underruns);
  reporter.setCounter(Counter::playoutPacketRate, rate(playout_.receivedPackets, ms));
  reporter.setCounter(Counter::playoutLostPacketRate, rate(playout_.lostPackets, ms));
  reporter.setCounter(Counter::playoutDecodedFrameRate, rate(playout_.decodedFrames, ms));
  reporter.setCounter(Counter::playoutConcealedFrameRate, rate(playout_.concealedFrames, ms));
  reporter.setCounter(Counter::playoutFrameRate, rate(playout_.playedFrames, ms));
}

void MediaTally::writeEncoder(CallReporter& reporter) const {
  const int64_t ms = encoder_.intervalMs;
  reporter.setCounter(Counter::captureWidth, encoder_.width);
  reporter.setCounter(Counter::captureHeight, encoder_.height);
  reporter.setCounter(Counter::capturedFrameRate, rate(encoder_.capturedFrames, ms));
  reporter.setCounter(Counter::preprocessedFrameRate, rate(encoder_.preprocessedFrames, ms));
  reporter.setCounter(Counter::videoEncodedFrameRate, rate(encoder_.encodedFrames, ms));
  reporter.setCounter(Counter::localDroppedFrameRate, rate(encoder_.droppedFrames, ms));
  reporter.setCounter(Counter::localRenderedFrameRate, rate(encoder_.renderedFrames, ms));
  reporter.setCounter(Counter::highPacketRate, rate(encoder_.high.packets, ms));
  reporter.setCounter(Counter::highFrameRate, rate(encoder_.high.frames, ms));
  reporter.setCounter(Counter::highKbps, bitrate(encoder_.high.bytes, ms));
  reporter.setCounter(Counter::lowPacketRate, rate(encoder_.low.packets, ms));
  reporter.setCounter(Counter::lowFrameRate, rate(encoder_.low.frames, ms));
  reporter.setCounter(Counter::lowKbps, bitrate(encoder_.low.bytes, ms));
  // The time is set against the encoded frames, not the captured ones, some of which may have been
  // dropped before encoding.
  writeCodecTime(reporter, Counter::videoEncodeTime, encoder_.encodeMs, encoder_.encodedFrames, ms);
}

void MediaTally::writeDecoder(CallReporter& reporter) const {
  const int64_t ms = decoder_.intervalMs;
  reporter.setCounter(Counter::decoderPacketRate, rate(decoder_.packets, ms));
  reporter.setCounter(Counter::failedFrameRate, rate(decoder_.failedFrames, ms));
  reporter.setCounter(Counter::videoDecodedFrameRate, rate(decoder_.decodedFrames, ms));
  reporter.setCounter(Counter::remoteDroppedFrameRate, rate(decoder_.droppedFrames, ms));
  reporter.setCounter(Counter::remoteRenderedFrameRate, rate(decoder_.renderedFrames, ms));
  writeCodecTime(reporter, Counter::videoDecodeTime, decoder_.decodeMs, decoder_.decodedFrames, ms);
}

// The interval goes straight to perSecond(), without the zero case of rate(), so it is expected to
// be positive.
void MediaTally::writePackets(CallReporter& reporter, int32_t intervalMs) const {
  const int64_t regularRate = perSecond(audio.sent, intervalMs);
  // Both counters are read back from the reporter and none of the writers here sets them, so they
  // must be there already. With 4 frames a packet of which 2 are interleaved, 2 are new, and 25
  // packets a second come to 50 frames.
  const int32_t newFramesPerPacket =
      reporter.counter(Counter::framesPerPacket) - reporter.counter(Counter::interleavesPerPacket);
  reporter.setCounter(Counter::regularAudioSentRate, regularRate);
  reporter.setCounter(Counter::audioFrameSentRate, regularRate * newFramesPerPacket);
  reporter.setCounter(Counter::otherAudioSentRate, perSecond(otherAudioSent, intervalMs));
  reporter.setCounter(Counter::audioReceivedRate, perSecond(audio.received, intervalMs));
  // Failures and packets consumed by a filter go out as totals, while the sent and received ones
  // around them are rates.
  reporter.setCounter(Counter::audioSendFailures, audio.sendFailures);
  reporter.setCounter(Counter::audioPacketsConsumed, audio.consumed);
  reporter.setCounter(Counter::videoSentRate, perSecond(video.sent, intervalMs));
  reporter.setCounter(Counter::videoReceivedRate, perSecond(video.received, intervalMs));
  reporter.setCounter(Counter::videoSendFailures, video.sendFailures);
  reporter.setCounter(Counter::videoPacketsConsumed, video.consumed);
}

}  // namespace sorvan
