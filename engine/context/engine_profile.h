// What the engine itself reads and writes in the engine profile. The rest of that document is the media library's.
#pragma once

#include <cstdint>

#include "sorvan/json_wrapper.h"

namespace sorvan {

class EngineContext;

// In bit/s.
int32_t getMaxBitRateSupported(const EngineContext& context, int32_t fallback);
// Whether that rate stands in for the bitrate of every video profile.
bool getQoappFlag(const EngineContext& context, bool fallback);

// `profile` with the members that tell the media library of a live broadcast, and without them.
JsonWrapper withLiveBroadcasting(JsonWrapper profile, bool receiveOnly);
JsonWrapper withoutLiveBroadcasting(JsonWrapper profile);

}  // namespace sorvan
