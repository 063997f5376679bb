#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace sorvan {

// A line is written when its level shares a bit with the filter.
enum class LogLevel : uint32_t {
  info = 0x1,
  warning = 0x2,
  error = 0x4,
  fatal = 0x8,
  trace = 0x200,  // links and the peer-to-peer path
  debug = 0x800,
};

inline constexpr uint32_t kDefaultLogFilter = 0x0F;
inline constexpr size_t kMaxLogLineLength = 255;

// Changed through set_log_filter().
inline constinit std::atomic<uint32_t> log_filter = kDefaultLogFilter;

// Ask before building a costly argument.
inline bool is_log_enabled(LogLevel level) {
  return (static_cast<uint32_t>(level) & log_filter.load(std::memory_order_relaxed)) != 0;
}

// Writes one line, cut to kMaxLogLineLength, from any thread.
[[gnu::format(printf, 2, 3)]] void log(LogLevel level, const char* format, ...);

}  // namespace sorvan
