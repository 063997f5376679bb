#pragma once

#include <cstdint>
#include <string>

#include "sessions/packets/relay_packets.h"

namespace sorvan {

class CallContext;

// Introduces this user, its device and its network to a relay server. `streams` are StreamFlags.
PLoginKav_v5 makeLoginRequest(const CallContext& call, uint32_t streams, const std::string& ticket);

}  // namespace sorvan
