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
constexpr bool is_mobile(int32_t type) { return type >= kNetwork2G && type <= kNetwork4G; }

// A device keeps its address from one generation of a mobile network to another.
constexpr bool is_another_kind(int32_t old_type, int32_t new_type) {
  return old_type != new_type && !(is_mobile(old_type) && is_mobile(new_type));
}

}  // namespace network
}  // namespace sorvan
