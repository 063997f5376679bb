// The lists of the ICE packets, as log lines show them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sessions/packets/ice_packets.h"

namespace sorvan {

std::string joinAddresses(const std::vector<address_info_v2>& addresses, std::string_view separator);

// "[a,b,]": a comma follows the last one too.
std::string bracketAddresses(const std::vector<address_info_v2>& addresses);

// Each as its peer id, a space and its uid.
std::string joinPeers(const std::vector<peer_info>& peers, std::string_view separator);

}  // namespace sorvan
