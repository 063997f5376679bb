// Between socket addresses and the texts by which settings and packets name them.
#pragma once

#include <cstdint>
#include <string>

#include "commons/net/address_info.h"

namespace sorvan {

// No address, to which nothing can be sent, unless `host` is a numeric one. ip::to_address() makes the wildcard address
// of a host name, and what is sent there, keys and tickets included, arrives at this very machine.
inline ip::sockaddr_t toDestination(const std::string& host, uint16_t port) {
  const ip::sockaddr_t address = ip::to_address(host, port);
  return ip::is_valid_ipv4(address) || ip::is_valid_ipv6(address) ? address : ip::sockaddr_t{};
}

inline ip::sockaddr_t toDestination(const address_info_v2& address) {
  return toDestination(address.ip, address.to_address().port());
}

inline address_info_v2 toAddressInfo(const ip::sockaddr_t& address) {
  return {ip::address_to_string(address), {address.port()}};
}

}  // namespace sorvan
