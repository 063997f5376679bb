// What goes first on the worker's loop when several things are due. Lower numbers do.
#pragma once

namespace sorvan {

inline constexpr int kCommandPriority = 0;
inline constexpr int kMediaEventPriority = 1;  // audio as well
inline constexpr int kVideoPriority = 2;       // the middle one, which sockets and timers have too
inline constexpr int kVendorMessagePriority = 3;

inline constexpr int kLoopPriorities = kVendorMessagePriority + 1;

}  // namespace sorvan
