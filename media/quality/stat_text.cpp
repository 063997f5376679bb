/*
 * Writes durations and sizes as short text with integer arithmetic alone, trying the largest unit
 * first.
 */
#include "media/quality/stat_text.h"

#include <cinttypes>

#include "commons/util/format.h"
#include "commons/util/units.h"

namespace sorvan {

std::string durationText(uint32_t seconds) {
  constexpr uint32_t kMinute = 60;
  constexpr uint32_t kHour = 60 * kMinute;
  // 3725 seconds give "1h2m5s": one hour leaves 125 seconds, which are 2 minutes and 5 seconds.
  if (seconds >= kHour) return format("%uh%um%us", seconds / kHour, seconds % kHour / kMinute, seconds % kMinute);
  if (seconds >= kMinute) return format("%um%us", seconds / kMinute, seconds % kMinute);
  return format("%us", seconds);
}

std::string sizeText(uint64_t size) {
  constexpr uint64_t kKilo = kBytesPerKilobyte;
  constexpr uint64_t kMega = kKilo * kKilo;
  // 1572864 gives "1.512M", the rest being 512 whole kilobytes.
  if (size >= kMega) return format("%" PRIu64 ".%" PRIu64 "M", size / kMega, size % kMega / kKilo);
  if (size >= kKilo) return format("%" PRIu64 ".%" PRIu64 "K", size / kKilo, size % kKilo);
  return std::to_string(size);
}

}  // namespace sorvan
