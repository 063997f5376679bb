/*
 * Keeps up to 16 samples of one link and judges it by the newest of them. Averages wait for a full
 * window and the verdicts by count for eight samples, while four samples with a high mean are
 * enough to call a link lossy. The times given to add() and isFresh() must come from one clock
 * that doesn't run backwards, since ages are unsigned differences.
 */
#include "media/quality/observer/media_link_qos.h"

#include <algorithm>

namespace sorvan::rtc::netob {
namespace {

constexpr uint64_t kFreshMs = 20000;
constexpr uint64_t kForgetAfterMs = 320000;

// Numbers of samples.
constexpr size_t kWindow = 16;
constexpr size_t kRecent = 8;
constexpr size_t kBurst = 4;

// How many of the recent samples settle a verdict.
constexpr size_t kGoodSamples = 7;
constexpr size_t kBadDownlinkSamples = 4;
constexpr size_t kBadUplinkSamples = 5;

// A negative loss turns into a huge unsigned value, so one comparison rejects both ends.
bool isPercentage(int32_t loss) { return static_cast<uint32_t>(loss) <= kTotalLoss; }

}  // namespace

void MediaLinkQos::add(const KavQosData& sample, uint64_t now) {
  if (!isPercentage(sample.uplink) || !isPercentage(sample.downlink)) return;
  if (now - newestTick_ > kForgetAfterMs) samples_.clear();
  if (size() == kWindow) samples_.pop_back();
  samples_.push_front(sample);
  newestTick_ = now;
}

bool MediaLinkQos::isFresh(uint64_t now) const { return samples_.empty() || now - newestTick_ <= kFreshMs; }

int64_t MediaLinkQos::sum(Figure figure, size_t from, size_t count) const {
  int64_t total = 0;
  for (size_t i = from; i < from + count; ++i) total += samples_[i].*figure;
  return total;
}

size_t MediaLinkQos::countRecent(Figure figure, const auto& holds) const {
  if (size() < kRecent) return 0;
  return static_cast<size_t>(std::count_if(samples_.begin(), samples_.begin() + kRecent,
                                           [&](const KavQosData& sample) { return holds(sample.*figure); }));
}

uint32_t MediaLinkQos::average(Figure figure) const {
  if (size() < kWindow) return 0;
  constexpr int64_t kWeight = kRecent;
  // With 20 in the newest sample and 4 in each of the eight before it, this is 160 + 32, and 192 /
  // 16 gives 12.
  const int64_t weighted = kWeight * (samples_.front().*figure) + sum(figure, 1, kRecent);
  return static_cast<uint32_t>(std::max<int64_t>(weighted, 0) / (2 * kWeight));
}

bool MediaLinkQos::isGood(int32_t goodLoss) const {
  return countRecent(&KavQosData::downlink, [=](int32_t loss) { return loss < goodLoss; }) >= kGoodSamples;
}

bool MediaLinkQos::isLossy(int32_t badLoss) const {
  return isLossy(&KavQosData::downlink, badLoss, kBadDownlinkSamples) ||
         isLossy(&KavQosData::uplink, badLoss, kBadUplinkSamples);
}

bool MediaLinkQos::isLossy(Figure figure, int32_t badLoss, size_t badSamples) const {
  // With a limit of 10, samples of 40, 0, 0 and 0 average 10 and settle it at once, though just
  // one of them is above.
  if (size() >= kBurst && sum(figure, 0, kBurst) / int64_t{kBurst} >= badLoss) return true;
  return countRecent(figure, [=](int32_t loss) { return loss > badLoss; }) >= badSamples;
}

}  // namespace sorvan::rtc::netob
