// How a loss on the way to the relay is put to the application, by the last-mile test before a call and by the network
// observer during one.
#pragma once

#include <cstdint>

#include "media/packets/quality_band.h"

namespace sorvan {

constexpr Quality lossToQuality(uint32_t percent) {
  constexpr QualityBand kBands[] = {{10, kQualityExcellent}, {20, kQualityGood}, {30, kQualityPoor}, {50, kQualityBad}};
  return qualityIn(kBands, percent);
}

}  // namespace sorvan
