#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "commons/net/ip_address.h"

namespace sorvan {

// An address as packets carry it: a text, and ports in the sender's order of preference.
struct address_info_v2 {
  std::string ip;
  std::vector<uint16_t> ports;

  // With the first port, or 0 when there is none.
  ip::sockaddr_t to_address() const { return ip::to_address(ip, ports.empty() ? 0 : ports.front()); }
  std::string to_string() const { return ip::to_string(to_address()); }

  auto operator<=>(const address_info_v2&) const = default;  // NOLINT(modernize-use-nullptr): the implied "< 0"
  static auto fields(auto& self) { return std::tie(self.ip, self.ports); }
};

}  // namespace sorvan
