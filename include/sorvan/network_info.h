#pragma once

#include <arpa/inet.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sorvan {

/// The values of network_info_t::type. The engine finds the first four by itself; it knows of a mobile network only
/// when the application tells it.
enum NetworkType : int32_t {
  kNetworkUnknown = -1,
  kNetworkDisconnected = 0,
  kNetworkLan = 1,
  kNetworkWifi = 2,
  kNetwork2G = 3,
  kNetwork3G = 4,
  kNetwork4G = 5,
};

/// The values of network_info_t::subtype on Wi-Fi.
enum WifiBand : int32_t {
  kWifiBandUnknown = 0,
  kWifiBand2400MHz = 100,
  kWifiBand5000MHz = 101,
};

/// The network that the machine is on. A text that is not known is empty.
struct network_info_t {
  /// A signal figure that is not known.
  static constexpr int32_t kUnknown = -1;

  std::string ipv4;
  std::string ipv4_gateway;
  /// The first global address of `addresses`, else the first of them.
  std::string ipv6;
  /// Every IPv6 address of the adapter. The engine does not keep the list that an application gives it.
  std::vector<std::string> addresses;
  std::string ipv6_gateway;
  /// A NetworkType.
  int32_t type = kNetworkUnknown;
  /// A WifiBand.
  int32_t subtype = kWifiBandUnknown;
  /// The Wi-Fi signal in bars, 0 to 5.
  int32_t level = kUnknown;
  /// The Wi-Fi signal in dBm.
  int32_t rssi = kUnknown;
  /// The Wi-Fi link's quality, 0 to 100.
  int32_t asu = kUnknown;
  /// The bytes that the driver reports, in no particular encoding.
  std::string ssid;
  /// As in "0a:1b:2c:3d:4e:5f".
  std::string bssid;

  /// Whether `ipv6` is a global unicast address, one in 2000::/3.
  bool has_global_ipv6() const {
    constexpr uint8_t kFirstThreeBits = 0xE0;
    constexpr uint8_t kGlobalUnicast = 0x20;
    in6_addr address{};
    return inet_pton(AF_INET6, ipv6.c_str(), &address) == 1 && (address.s6_addr[0] & kFirstThreeBits) == kGlobalUnicast;
  }

  /// Whether only IPv6 leads out of this LAN or Wi-Fi network. The engine opens IPv6 sockets then.
  bool is_ipv6_only() const {
    return (type == kNetworkLan || type == kNetworkWifi) && (ipv4.empty() || ipv4_gateway.empty()) && has_global_ipv6();
  }

  /// The machine's address in the family that the engine uses.
  const std::string& local_address() const { return is_ipv6_only() ? ipv6 : ipv4; }
};

}  // namespace sorvan
