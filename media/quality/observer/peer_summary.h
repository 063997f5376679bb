// Reading what the network observers of other users send.
#pragma once

#include <string_view>
#include <variant>

#include "media/packets/observation_packets.h"

namespace sorvan::rtc::netob {

using PeerSummary = std::variant<std::monostate, p_lastmile_ob, p_lastmile_video_ob>;

// Empty unless `bytes` begin with a whole summary.
PeerSummary readPeerSummary(std::string_view bytes);

void logPeerSummary(const p_lastmile_ob& summary);
void logPeerSummary(const p_lastmile_video_ob& summary);

}  // namespace sorvan::rtc::netob
