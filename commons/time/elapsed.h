#pragma once

#include <cstdint>

#include "commons/time/clock.h"

namespace sorvan {

// The time since a tick_ms(), in the width in which events, reports and log lines carry it.
inline int32_t ms_since(uint64_t tick) { return static_cast<int32_t>(tick_ms() - tick); }

}  // namespace sorvan
