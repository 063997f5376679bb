#pragma once

#include <sys/time.h>

#include <cstdint>

#include "commons/time/clock.h"

namespace sorvan {

inline timeval to_timeval(uint64_t milliseconds) {
  constexpr int kMicrosecondsPerMs = 1000;
  return {.tv_sec = static_cast<time_t>(milliseconds / kMsPerSecond),
          .tv_usec = static_cast<suseconds_t>(milliseconds % kMsPerSecond * kMicrosecondsPerMs)};
}

}  // namespace sorvan
