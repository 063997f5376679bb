/*
 * Holds a stream's packets twice, by sequence with one sample per number and by time with repeats,
 * and turns them into loss, delay and rate figures window by window. add() admits and stores a
 * packet. calculate() checks that a window is due, picks the arrivals that bound it, and lets
 * closeWindow() derive the sequence range, summarize it and erase what was used. lastSeq_ and
 * windowStart_ carry the end of one window over as the start of the next.
 */
#include "media/quality/receive_stat.h"

#include <algorithm>
#include <cinttypes>

#include "commons/log/log.h"
#include "commons/time/clock.h"
#include "commons/util/units.h"
#include "media/quality/stale_numbering.h"

namespace sorvan {
namespace {

constexpr uint32_t kMaxPayloadSize = 1400;
constexpr uint32_t kMaxSamples = 2499;
constexpr uint32_t kMaxArrivals = 2 * kMaxSamples;  // or duplicates alone could grow them without end
constexpr uint32_t kMinSeqDistance = 10;
constexpr uint32_t kMinDurationMs = 1000;
constexpr uint32_t kMaxDurationMs = 50000;

// A packet that is this late is as good as lost.
constexpr int kLateMs = 400;
constexpr int kVeryLateMs = 800;

// The signed 16-bit difference orders numbers across the wrap: 65535 is before 2, because the
// difference is -3. This holds only while the two are less than 32768 apart.
bool isBefore(uint16_t seq, uint16_t other) { return static_cast<int16_t>(seq - other) < 0; }

// Of 10 delays, a share of 0.8 picks index 8, the ninth smallest. The share must be below 1 and
// the list not empty, or the index falls past the end.
uint16_t percentile(const std::vector<int>& ascending, float share) {
  return static_cast<uint16_t>(ascending[static_cast<size_t>(share * static_cast<float>(ascending.size()))]);
}

size_t countBelow(const std::vector<int>& ascending, int limit) {
  return std::lower_bound(ascending.begin(), ascending.end(), limit) - ascending.begin();
}

// Rounds down, so 198 of 200 gives 1 and 199 of 200 gives 0. `expected` must not be 0 nor less
// than `received`, as the subtraction is unsigned.
uint8_t percentMissing(size_t expected, size_t received) {
  return static_cast<uint8_t>((expected - received) * kHundredPercent / expected);
}

}  // namespace

void ReceiveStat::add(uint16_t seq, uint16_t ts, uint64_t receiveTime, uint32_t payloadSize, uint32_t madeSize,
                      bool isAnswer) {
  if (madeSize > kMaxPayloadSize) {
    log(LogLevel::debug, "[warn] drop seq %u. reason: payloadSize %u > %u.", seq, madeSize, kMaxPayloadSize);
    return;
  }
  // A sender who has begun to count again would otherwise go uncounted until his numbers passed the old ones. An answer
  // never begins a new numbering: it was asked for under the one held, however late it comes.
  const bool isNewNumbering = !isAnswer && isBefore(seq, lastSeq_) && receiveTime > movedOnAt_ + kStaleNumberingMs;
  // After the reset this same packet opens the new numbering in the block below.
  if (started_ && isNewNumbering) reset();
  if (!started_) {
    started_ = true;
    windowStart_ = receiveTime - 1;
    highestSeq_ = seq;
    // One before the first packet, which thus gets offset 1 and falls inside the first window; a
    // first sequence of 0 gives 65535 here.
    lastSeq_ = seq - 1;
    movedOnAt_ = receiveTime;
  }
  const Sample sample{seq, ts, payloadSize, receiveTime};
  if (admit(sample)) store(sample);
}

bool ReceiveStat::admit(const Sample& sample) {
  const uint16_t seq = sample.seq;
  if (isBefore(seq, lastSeq_)) {
    log(LogLevel::debug, "[warn] drop seq %u. reason: seq %u < lastSeq %u.", seq, seq, lastSeq_);
    return false;
  }
  // Such a packet belongs to the time of a window already closed.
  if (sample.time < windowStart_) {
    log(LogLevel::debug, "[warn] drop seq %u. reason: receiveTs %" PRIu64 " < lastRts %" PRIu64 ".", seq, sample.time,
        windowStart_);
    return false;
  }
  if (samples_.size() >= kMaxSamples || arrivals_.size() >= kMaxArrivals) {
    log(LogLevel::debug, "[warn] drop seq %u. reason: seqPackets.size() %zu > %u.", seq, samples_.size(), kMaxSamples);
    // The packet that meets a full store is dropped along with it, and the next one starts afresh.
    reset();
    return false;
  }
  return true;
}

// The searches run from the back, where nearly every packet belongs.
void ReceiveStat::store(const Sample& sample) {
  // Offsets keep the order across the wrap where raw numbers would not: with lastSeq_ at 65534,
  // sequence 65535 has offset 1 and sequence 1 has offset 3.
  const uint16_t offset = offsetOf(sample.seq);
  const auto lower = std::find_if(samples_.rbegin(), samples_.rend(),
                                  [&](const Sample& each) { return offsetOf(each.seq) <= offset; });
  // A repeat leaves the first sample in place, so delay is measured on the earliest copy stored.
  // base() is the spot just after the element found, or the beginning when none was.
  if (lower == samples_.rend() || lower->seq != sample.seq) samples_.insert(lower.base(), sample);

  const auto earlier =
      std::find_if(arrivals_.rbegin(), arrivals_.rend(), [&](const Arrival& each) { return each.time <= sample.time; });
  arrivals_.insert(earlier.base(), {sample.time, sample.seq});

  // Repeats and stragglers do not touch movedOnAt_, against which add() judges whether a numbering
  // has gone stale.
  if (isBefore(highestSeq_, sample.seq)) {
    highestSeq_ = sample.seq;
    movedOnAt_ = sample.time;
  }
}

bool ReceiveStat::calculate(uint64_t now, uint32_t durationMs, simple_receive_stat_data& out) {
  if (!isDue(now, durationMs)) return false;
  // Nothing has come for a whole window and the defer time, so the stream starts over, and the
  // numbers skipped in the silence are not charged as loss.
  if (arrivals_.empty()) {
    log(LogLevel::debug, "[warn] cancel calculate. reason: rtsPackets.empty()");
    reset();
    return false;
  }
  const std::span<const Arrival> arrivals = arrivalsUntil(now - deferMs_);
  return !arrivals.empty() && closeWindow(arrivals, out);
}

bool ReceiveStat::isDue(uint64_t now, uint32_t durationMs) const {
  // Has to come first, because the unsigned difference taken below would wrap.
  if (now < windowStart_) {
    log(LogLevel::debug, "[warn] cancel calculate. reason: nowMs %" PRIu64 " < lastRts %" PRIu64, now, windowStart_);
    return false;
  }
  if (durationMs < kMinDurationMs || durationMs > kMaxDurationMs) {
    log(LogLevel::debug, "[warn] cancel calculate. reason: invalid durationMs %u, supposed between [%u, %u]",
        durationMs, kMinDurationMs, kMaxDurationMs);
    return false;
  }
  // With a duration of 1000 and a defer time of 5000, a window is due 6000 ms after windowStart_.
  if (now - windowStart_ < durationMs + deferMs_) {
    log(LogLevel::debug,
        "[warn] cancel calculate. reason: (nowMs - lastRts) %" PRIu64 " ms < (durationMs + deferMs) %u ms",
        now - windowStart_, durationMs + deferMs_);
    return false;
  }
  return true;
}

// A window ends with the first packet that came at `time` or later, else with the last there is.
std::span<const ReceiveStat::Arrival> ReceiveStat::arrivalsUntil(uint64_t time) const {
  // Needs at least one arrival. The search leaves out the last one, so `last` can be dereferenced
  // even when none reaches `time`. Arrivals at 1000, 1500 and 2600 with `time` 2000 end the window
  // at 2600, a span of 1600 ms.
  const auto first = arrivals_.begin();
  const auto last =
      std::partition_point(first, arrivals_.end() - 1, [time](const Arrival& each) { return each.time < time; });
  if (last->time - first->time < kMinDurationMs) {
    log(LogLevel::debug,
        "[warn] cancel calculate. reason: (rtsBegin - rtsEnd) = (%" PRIu64 " - %" PRIu64 ") = %" PRIu64 " < %u",
        last->time, first->time, last->time - first->time, kMinDurationMs);
    return {};
  }
  return {first, last + 1};
}

bool ReceiveStat::closeWindow(std::span<const Arrival> arrivals, simple_receive_stat_data& out) {
  const uint16_t begin = lastSeq_ + 1;
  // The highest sequence need not be the last to arrive, so all arrivals are compared.
  uint16_t end = arrivals.front().seq;
  for (const Arrival& arrival : arrivals) {
    if (isBefore(end, arrival.seq)) end = arrival.seq;
  }
  const uint16_t distance = end - begin;
  // Too short a distance changes nothing, and the arrivals stay to be judged with later ones. With
  // lastSeq_ at 99 and `end` at 149, `begin` is 100, the distance 49 and the expected count 50.
  if (distance < kMinSeqDistance || distance > kMaxSamples) {
    log(LogLevel::debug,
        "[warn] cancel calculate. reason: invalid seq distance (%u - %u) = %u. supposed between [%u, %u]", end, begin,
        distance, kMinSeqDistance, kMaxSamples);
    // A later packet can only make a window too wide wider, so it would stay refused until the store ran over.
    if (distance > kMaxSamples) reset();
    return false;
  }

  // A repeat of the last window's final packet is admitted, but belongs to no window.
  const uint16_t expected = distance + 1;
  const auto past = [this](uint16_t offset) {
    return std::partition_point(samples_.begin(), samples_.end(),
                                [this, offset](const Sample& each) { return offsetOf(each.seq) <= offset; });
  };
  // Picked by sequence, not by time: a packet within the range still counts if it came after the
  // window's last arrival.
  const auto samplesEnd = past(expected);
  const std::span<const Sample> samples(past(0), samplesEnd);
  const uint64_t start = arrivals.front().time;
  windowStart_ = arrivals.back().time;
  // Moved on only now, since offsetOf() counts from lastSeq_ and the bounds above were found with
  // the old value.
  lastSeq_ = end;

  if (samples.empty()) {
    log(LogLevel::debug, "[warn] cancel calculate. reason: empty packets for seq in (%u, %u)", begin, end);
  } else if (expected > kMaxSamples) {
    // Reached only when the distance is exactly kMaxSamples, as `expected` is one more.
    log(LogLevel::debug, "[warn] dump: %" PRIu64 " %" PRIu64 " %u %u\n", start, windowStart_, begin, end);
    for (const Sample& each : samples) {
      log(LogLevel::debug, "%u %u %" PRIu64 " %u\n", each.seq, each.ts, each.time, each.size);
    }
  } else {
    // Has to precede the erasing, because `samples` points into samples_. The duration is not 0,
    // as arrivalsUntil() demands at least kMinDurationMs.
    out = summarize(samples, start, windowStart_ - start, begin, expected);
    samples_.erase(samples_.begin(), samplesEnd);
    arrivals_.erase(arrivals_.begin(), arrivals_.begin() + std::ssize(arrivals));
    return true;
  }
  reset();
  return false;
}

simple_receive_stat_data ReceiveStat::summarize(std::span<const Sample> samples, uint64_t start, uint64_t durationMs,
                                                uint16_t begin, uint16_t expected) {
  // How much longer than the first packet each one took. The sender's clock has 16 bits, and a resent packet may carry
  // an earlier time than its predecessor, so only this difference is sure to be small.
  const Sample& first = samples.front();
  std::vector<int> delays;
  delays.reserve(samples.size());
  uint64_t bytes = 0;
  for (const Sample& sample : samples) {
    // The cast drops whole turns of the 16-bit clock. If the first packet has ts 65500 and time
    // 10000, one with ts 20 and time 10070 yields 65550, which becomes 14: it took 70 ms here
    // against 56 at the sender.
    delays.push_back(static_cast<int16_t>((sample.time - first.time) - (sample.ts - first.ts)));
    bytes += sample.size;
  }
  std::sort(delays.begin(), delays.end());
  // At most 0, since the first packet's own delay is 0. Subtracting it makes every delay relative
  // to the fastest packet.
  const int fastest = delays.front();
  for (int& delay : delays) delay -= fastest;

  // Of 100 expected packets, let 98 arrive, 3 of them 500 ms slower than the fastest: lost is 5,
  // while lateLost and plainLost are 2.
  return {
      .window = {.begin = begin, .expected = expected, .duration = static_cast<uint16_t>(durationMs), .start = start},
      .byteRate = static_cast<uint16_t>(bytes * kMsPerSecond / durationMs),
      .base = static_cast<uint16_t>(first.time + fastest - start),
      .j100 = static_cast<uint16_t>(delays.back()),
      .j95 = percentile(delays, 0.95F),
      .j90 = percentile(delays, 0.9F),
      .j80 = percentile(delays, 0.8F),
      .history = {},
      .lost = percentMissing(expected, countBelow(delays, kLateMs)),
      .lateLost = percentMissing(expected, countBelow(delays, kVeryLateMs)),
      .plainLost = percentMissing(expected, delays.size()),
  };
}

void ReceiveStat::reset() {
  log(LogLevel::debug, "[warn] Receive Stat is to reset. Before: %d %" PRIu64 " %u %u %zu %zu", started_, windowStart_,
      lastSeq_, highestSeq_, samples_.size(), arrivals_.size());
  // Makes the next add() set the window and sequence fields anew from its packet.
  started_ = false;
  windowStart_ = 0;
  lastSeq_ = 0;
  highestSeq_ = 0;
  movedOnAt_ = 0;
  samples_.clear();
  arrivals_.clear();
}

}  // namespace sorvan
