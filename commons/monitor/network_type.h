#pragma once

#include <cstdint>

#include "sorvan/network_info.h"

namespace sorvan {

constexpr const char* getNetworkTypeName(int32_t type) {
  switch (type) {
    case kNetworkDisconnected: return "DISCONNECTED";
    case kNetworkLan: return "LAN";
    case kNetworkWifi: return "WIFI";
    case kNetwork2G: return "2G";
    case kNetwork3G: return "3G";
    case kNetwork4G: return "4G";
    default: return "NETWORK_UNKOWN";
  }
}

namespace network {

constexpr bool is_lan_or_wifi(int32_t type) { return type == kNetworkLan || type == kNetworkWifi; }

}  // namespace network
}  // namespace sorvan
