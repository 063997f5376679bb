#pragma once

#include <cstdint>
#include <span>

#include "sorvan/quality.h"

namespace sorvan {

// The worst figure, such as a loss or a delay, that still earns a quality.
struct QualityBand {
  int64_t upTo;
  Quality quality;
};

// `bands` go from the best to the worst. A figure beyond the last is very bad.
constexpr Quality qualityIn(std::span<const QualityBand> bands, int64_t figure) {
  for (const QualityBand& band : bands) {
    if (figure <= band.upTo) return band.quality;
  }
  return kQualityVeryBad;
}

}  // namespace sorvan
