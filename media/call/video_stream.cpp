#include "media/call/video_stream.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "commons/event/event_engine.h"
#include "commons/time/clock.h"
#include "media/packets/packet_filter.h"
#include "media/quality/stale_numbering.h"

namespace sorvan {
namespace {

constexpr uint64_t kRequestPeriodMs = 50;
constexpr size_t kMaxSeqsPerRequest = 64;
constexpr uint8_t kMaxRequestsPerSeq = 5;
constexpr int32_t kAnswerMarginMs = 30;
constexpr int32_t kMinRttMs = 200;
constexpr int32_t kMaxUsefulRttMs = 2000;  // beyond it an answer would come too late

// How much the last second weighs in each estimate.
constexpr double kRateWeight = 0.1;
constexpr double kRecoveryWeight = 0.2;
constexpr double kMinRate = 30;

// The playout delay that a link calls for: the more it damages, the more round trips a packet may need.
struct DelayBand {
  double maxRecovery;
  int64_t roundTrips;
  int64_t marginMs;
  int64_t minMs;
  int64_t maxMs;
};
constexpr int64_t kWorstDelayMs = 5000;
constexpr DelayBand kDelayBands[] = {
    {0.02, 1, 400, 1000, INT64_MAX},
    {0.1, 2, 400, 1500, 2000},
    {0.2, 4, 800, 2500, kWorstDelayMs},
};
constexpr int64_t kDelayToleranceMs = 400;
constexpr int32_t kWindowReserveMs = 1000;

// By how much the playout delay rises after a second with less than that share damaged.
struct RampStep {
  double damagedShare;
  int32_t ms;
};
constexpr RampStep kRampSteps[] = {{0.05, 120}, {0.1, 250}};
constexpr int32_t kSteepestRampStepMs = 600;
constexpr int32_t kRampEndMs = 2000;

int32_t rampStep(double damagedShare) {
  for (const RampStep& step : kRampSteps) {
    if (damagedShare < step.damagedShare) return step.ms;
  }
  return kSteepestRampStepMs;
}

}  // namespace

VideoStream::VideoStream(event_engine& loop, uint32_t uid, Listener& listener)
    : listener_(listener),
      uid_(uid),
      requestTimer_(loop.create_timer([this] { requestMissing(); }, kRequestPeriodMs)),
      statisticsTimer_(loop.create_timer([this] { onStatistics(); }, kMsPerSecond)) {}

int VideoStream::onPacket(const video_packet_t& packet) {
  if (!isAnswer(packet)) unaskedBefore_ = std::exchange(lastUnasked_, packet.recv_ts);
  if (!accept(packet)) return kConsumePacket;
  ++received_;
  if (isAnswer(packet)) ++resent_;
  return kPassPacket;
}

// A new numbering seems too old until it passes the old one's top, which can take minutes, and only what falls into
// the old gaps gets through meanwhile. Filling a gap is therefore no sign that the old numbering lives on: once nothing
// has moved the window on for long enough, the next packet that does not begins it afresh, unless it answers a request:
// an answer was asked for under the numbering that the window holds, however slowly it came.
bool VideoStream::beginsNumbering(const video_packet_t& packet) const {
  return !isAnswer(packet) && !window_.movesOn(packet.seq) && packet.recv_ts > lastMovedOn_ + kStaleNumberingMs;
}

// The first packet of a window moves it on, so a restart also sets the clock that would call for the next.
bool VideoStream::accept(const video_packet_t& packet) {
  if (beginsNumbering(packet)) window_.restart();
  if (window_.movesOn(packet.seq)) lastMovedOn_ = packet.recv_ts;
  return window_.accept(packet.seq);
}

void VideoStream::setRtt(int32_t rtt) { rtt_ = std::max(rtt, kMinRttMs); }

// The newest gaps go first: they have the best chance of being filled in time.
void VideoStream::requestMissing() {
  if (!window_.hasGaps() || rtt_ > kMaxUsefulRttMs || isNumberingAfresh()) return;

  const uint64_t now = tick_ms();
  std::array<uint16_t, SequenceWindow::kMendableSize> due;
  size_t count = 0;
  for (size_t age = 1; age <= std::min(window_.span(), SequenceWindow::kMendableSize); ++age) {
    const auto seq = static_cast<uint16_t>(window_.next() - age);
    SequenceWindow::Gap* gap = window_.findGap(seq);
    if (gap == nullptr || gap->dueTime > now || gap->requests >= kMaxRequestsPerSeq) continue;
    gap->dueTime = now + answerWaitMs();
    ++gap->requests;
    due[count++] = seq;
  }
  for (size_t first = 0; first < count; first += kMaxSeqsPerRequest) {
    listener_.requestVideoRetransmission(uid_, {&due[first], std::min(count - first, kMaxSeqsPerRequest)});
  }
}

uint64_t VideoStream::answerWaitMs() const { return static_cast<uint64_t>(rtt_) + kAnswerMarginMs; }

// The last two packets that he sent of his own accord both came longer than an answer takes after the window last
// moved on, and neither moved it: he counts afresh, as one does who is back before his quit arrived. What the old
// numbering lacks is not his to send, whatever he now holds under those numbers. One late copy on a stream that stands
// still says nothing.
bool VideoStream::isNumberingAfresh() const { return unaskedBefore_ > lastMovedOn_ + answerWaitMs(); }

void VideoStream::onStatistics() {
  const double lost = window_.takeLost();
  const double received = std::exchange(received_, 0);
  const double resent = std::exchange(resent_, 0);
  if (lost + received == 0) return;

  const double damagedShare = (lost + resent) / (lost + received);
  rate_ = std::max(rate_ * (1 - kRateWeight) + received * kRateWeight, kMinRate);
  recovery_ = recovery_ * (1 - kRecoveryWeight) + damagedShare * kRecoveryWeight;

  if (std::abs(targetDelayMs_ - wantedDelay()) > kDelayToleranceMs) {
    window_.grow(static_cast<size_t>((targetDelayMs_ + kWindowReserveMs) * rate_ / kMsPerSecond));
  }
  if (targetDelayMs_ <= kRampEndMs) raisePlayoutDelay(damagedShare);
}

int64_t VideoStream::wantedDelay() const {
  for (const DelayBand& band : kDelayBands) {
    if (recovery_ > band.maxRecovery) continue;
    return std::clamp(band.roundTrips * rtt_ + band.marginMs, band.minMs, band.maxMs);
  }
  return kWorstDelayMs;
}

void VideoStream::raisePlayoutDelay(double damagedShare) {
  targetDelayMs_ += rampStep(damagedShare);
  listener_.setMinPlayoutDelay(targetDelayMs_);
}

}  // namespace sorvan
