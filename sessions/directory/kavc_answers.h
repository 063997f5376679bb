// What the answers of a directory server mean.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sessions/packets/directory_packets.h"
#include "sessions/packets/kavc_event.h"

namespace sorvan {

// These fill in all that the answer itself tells. Its sender, timing and count are left to the client.
KavcEventData toEvent(const PCreateChannelAndGetAddrs_Res_v3& answer);
KavcEventData toEvent(const PCreateChannelAndGetAddrs_Res_v4& answer);
KavcEventData toEvent(const PGetKav_Res_v1& answer);
KavcEventData toEvent(const PGetKav_Res_v2& answer);

// Empty when the answer has no such detail.
std::string detailOf(const std::map<std::string, std::string>& detail, const std::string& key);

// Puts those of `hosts` that look like addresses in place of the event's relays, if there are any.
void useConfiguredRelays(KavcEventData& event, const std::vector<std::string>& hosts, uint16_t port);

}  // namespace sorvan
