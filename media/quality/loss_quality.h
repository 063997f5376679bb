// How a loss on the way to the relay is put to the application, by the last-mile test before a call and by the network
// observer during one.
#pragma once

#include <cstdint>
#include <span>

#include "sorvan/quality.h"

namespace sorvan {

struct QualityBand {
  uint32_t above;
  Quality quality;
};

// `bands` are listed worst first. A figure that reaches none is excellent.
constexpr Quality qualityIn(std::span<const QualityBand> bands, uint32_t figure) {
  for (const QualityBand& band : bands) {
    if (figure > band.above) return band.quality;
  }
  return kQualityExcellent;
}

constexpr Quality lossToQuality(uint32_t percent) {
  constexpr QualityBand kBands[] = {{50, kQualityVeryBad}, {30, kQualityBad}, {20, kQualityPoor}, {10, kQualityGood}};
  return qualityIn(kBands, percent);
}

}  // namespace sorvan
