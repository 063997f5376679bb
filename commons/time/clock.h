// With event_timer, the only way by which time reaches the library. system_time.cpp implements both; the tests link
// a manual implementation in its place.
#pragma once

#include <cstdint>

namespace sorvan {

inline constexpr int kMsPerSecond = 1000;

// Monotonic milliseconds from an arbitrary origin, comparable across threads.
uint64_t tick_ms();

// Wall-clock time since 1970.
uint64_t now_ms();
inline uint64_t now_seconds() { return now_ms() / kMsPerSecond; }

}  // namespace sorvan
