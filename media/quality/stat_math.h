// The arithmetic that the call's statistics share. A quotient with nothing to divide by is 0.
#pragma once

#include <cstdint>

#include "commons/time/clock.h"
#include "commons/util/units.h"

namespace sorvan::stat_math {

constexpr int64_t ratio(int64_t amount, int64_t scale, int64_t divisor) {
  return divisor == 0 ? 0 : amount * scale / divisor;
}

constexpr int64_t perSecond(int64_t count, int64_t ms) { return ratio(count, kMsPerSecond, ms); }

constexpr int64_t kbps(int64_t bytes, int64_t ms) { return ratio(bytes, kBitsPerByte, ms); }

// Fifty, because that many audio frames make a second.
constexpr int64_t msPer50(int64_t ms, int64_t count) {
  constexpr int64_t kBatch = 50;
  return ratio(ms, kBatch, count);
}

// Of a count of the media library, which may have wrapped.
constexpr int32_t growth(int32_t now, int32_t before) { return static_cast<int32_t>(int64_t{now} - before); }

}  // namespace sorvan::stat_math
