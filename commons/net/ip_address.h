#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace sorvan::ip {

// An IPv4 or IPv6 address with a port. All zero is "no address".
union sockaddr_t {
  sockaddr_in6 v6{};
  sockaddr_in v4;
  sockaddr any;

  int family() const { return any.sa_family; }
  // In host order; 0 without an address.
  uint16_t port() const;
  // What the socket calls want to be told.
  socklen_t length() const;
};

// The same family, address and port.
bool operator==(const sockaddr_t& a, const sockaddr_t& b);

// These two go by the separators alone, so a host name with a dot passes; "0.0.0.0" does not.
bool is_ipv4_address(std::string_view text);
bool is_ip_address(std::string_view text);
bool is_global_ipv6(const std::string& text);

// A text that does not parse gives the zero address of the family that it looks like.
sockaddr_t to_address(const std::string& text, uint16_t port);
sockaddr_t to_address_v4(const std::string& text, uint16_t port);
sockaddr_t to_address_v6(const std::string& text, uint16_t port);

// "address:port" for IPv4, the bare address for IPv6.
std::string to_string(const sockaddr_t& address);
// Without the port; empty for a zero address.
std::string address_to_string(const sockaddr_t& address);
// From network byte order.
std::string in_addr_to_string(uint32_t address);

bool is_valid_ipv4(const sockaddr_t& address);
bool is_valid_ipv6(const sockaddr_t& address);

// An IPv6-only network reaches IPv4 servers through the prefix 64:ff9b::/96.
bool is_nat64(const sockaddr_in6& address);
// Behind that prefix, or IPv4-mapped.
bool is_v4_embedded(const sockaddr_in6& address);

// All zero when the address has no such form.
sockaddr_in to_v4(const sockaddr_in6& address);
sockaddr_in6 to_v6(const sockaddr_in& address);
sockaddr_t to_v4(const sockaddr_t& address);
sockaddr_t to_v6(const sockaddr_t& address);
bool to_family(const sockaddr_t& in, sockaddr_t& out, bool want_ipv4);

}  // namespace sorvan::ip

namespace sorvan {

// In network byte order; 0 for a text that is no IPv4 address.
uint32_t parse_ipv4(const std::string& text);

// Outside the private, loopback, link-local and carrier-grade NAT blocks. A text that is no IPv4 address is not.
bool is_public_ipv4(const std::string& text);

}  // namespace sorvan
