/*
 * Maps a quality level to a fixed English word; a value outside the six listed becomes "unknown"
 * instead of failing.
 */
#pragma once

#include "sorvan/quality.h"

namespace sorvan {

constexpr const char* qualityToString(int level) {
  switch (level) {
    case kQualityExcellent: return "excellent";
    case kQualityGood: return "good";
    case kQualityPoor: return "poor";
    case kQualityBad: return "bad";
    case kQualityVeryBad: return "very bad";
    case kQualityDown: return "down";
    default: return "unknown";
  }
}

}  // namespace sorvan
