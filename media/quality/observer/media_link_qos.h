#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "commons/util/units.h"
#include "sessions/packets/kav_qos_data.h"

namespace sorvan::rtc::netob {

inline constexpr uint32_t kTotalLoss = kHundredPercent;

// The latest quality samples of one relay link.
class MediaLinkQos {
 public:
  // Which figure of the samples is meant.
  using Figure = int32_t KavQosData::*;

  // Ignores a sample whose losses are no percentages.
  void add(const KavQosData& sample, uint64_t now);

  size_t size() const { return samples_.size(); }
  // Also while there is no sample.
  bool isFresh(uint64_t now) const;

  // The newest sample weighs as much as the eight before it. 0 until the window is full.
  uint32_t average(Figure figure) const;

  bool isGood(int32_t goodLoss) const;
  bool isLossy(int32_t badLoss) const;

 private:
  int64_t sum(Figure figure, size_t from, size_t count) const;
  // Of the recent samples; 0 until there are enough.
  size_t countRecent(Figure figure, const auto& holds) const;
  bool isLossy(Figure figure, int32_t badLoss, size_t badSamples) const;

  std::deque<KavQosData> samples_;  // newest first
  uint64_t newestTick_ = 0;
};

}  // namespace sorvan::rtc::netob
