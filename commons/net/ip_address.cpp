/*
 * Converts addresses between text, socket structures and the two IP families, and sorts them into
 * kinds. Functions on the sockaddr_t union switch on its family; the conversions between families
 * are written for the concrete structures, and the union overloads wrap their results. Failed
 * conversions give zero values or empty texts instead of errors, so a caller has to look at the
 * family or the address afterwards.
 */
#include "commons/net/ip_address.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <event2/util.h>

#include "sorvan/network_info.h"

namespace sorvan::ip {
namespace {

// What stands before an IPv4 address that is embedded in an IPv6 one.
using prefix = std::array<uint8_t, sizeof(in6_addr) - sizeof(in_addr)>;
// The array has 16 - 4 = 12 bytes; the eight that are not listed are zero, which completes the 96
// bits of the prefix.
constexpr prefix kNat64Prefix = {0x00, 0x64, 0xFF, 0x9B};
constexpr prefix kMappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

bool has_prefix(const sockaddr_in6& address, const prefix& wanted) {
  return std::equal(wanted.begin(), wanted.end(), address.sin6_addr.s6_addr);
}

bool contains(std::string_view text, char separator) { return text.find(separator) != std::string_view::npos; }

template <class Address>
Address parse(int family, const std::string& text) {
  Address address{};
  // A failure returns a new zero value, so nothing depends on what the failed call left in
  // `address`.
  return evutil_inet_pton(family, text.c_str(), &address) == 1 ? address : Address{};
}

std::string print(int family, const void* address) {
  std::array<char, INET6_ADDRSTRLEN> text{};
  return evutil_inet_ntop(family, address, text.data(), text.size()) != nullptr ? text.data() : "";
}

sockaddr_t wrap(const sockaddr_in& v4) {
  // Starts from the zeroed IPv6 member, which is the longer one, and assigns the IPv4 structure
  // over its front.
  sockaddr_t address;
  address.v4 = v4;
  return address;
}

sockaddr_t wrap(const sockaddr_in6& v6) { return {.v6 = v6}; }

}  // namespace

uint16_t sockaddr_t::port() const {
  switch (family()) {
    case AF_INET: return ntohs(v4.sin_port);
    case AF_INET6: return ntohs(v6.sin6_port);
    default: return 0;
  }
}

socklen_t sockaddr_t::length() const {
  switch (family()) {
    case AF_INET: return sizeof v4;
    case AF_INET6: return sizeof v6;
    default: return 0;
  }
}

// Compares field by field, so padding, flow label and scope id play no part. Two values without an
// address are equal.
bool operator==(const sockaddr_t& a, const sockaddr_t& b) {
  if (a.family() != b.family() || a.port() != b.port()) return false;
  switch (a.family()) {
    case AF_INET: return a.v4.sin_addr.s_addr == b.v4.sin_addr.s_addr;
    case AF_INET6: return std::ranges::equal(a.v6.sin6_addr.s6_addr, b.v6.sin6_addr.s6_addr);
    default: return true;
  }
}

bool is_ipv4_address(std::string_view text) { return contains(text, '.') && !contains(text, ':') && text != "0.0.0.0"; }

bool is_ip_address(std::string_view text) { return is_ipv4_address(text) || contains(text, ':'); }

bool is_global_ipv6(const std::string& text) {
  network_info_t network;
  network.ipv6 = text;
  return network.has_global_ipv6();
}

sockaddr_t to_address(const std::string& text, uint16_t port) {
  if (contains(text, ':')) return to_address_v6(text, port);
  return is_ipv4_address(text) ? to_address_v4(text, port) : sockaddr_t{};
}

sockaddr_t to_address_v4(const std::string& text, uint16_t port) {
  return wrap(sockaddr_in{.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = parse<in_addr>(AF_INET, text)});
}

sockaddr_t to_address_v6(const std::string& text, uint16_t port) {
  return wrap(
      sockaddr_in6{.sin6_family = AF_INET6, .sin6_port = htons(port), .sin6_addr = parse<in6_addr>(AF_INET6, text)});
}

std::string to_string(const sockaddr_t& address) {
  switch (address.family()) {
    case AF_INET: return print(AF_INET, &address.v4.sin_addr) + ':' + std::to_string(address.port());
    case AF_INET6: return print(AF_INET6, &address.v6.sin6_addr);
    default: return {};
  }
}

std::string address_to_string(const sockaddr_t& address) {
  if (is_valid_ipv4(address)) return print(AF_INET, &address.v4.sin_addr);
  if (is_valid_ipv6(address)) return print(AF_INET6, &address.v6.sin6_addr);
  return {};
}

std::string in_addr_to_string(uint32_t address) { return print(AF_INET, &address); }

// Valid means the right family and an address other than zero; the port is not looked at.
bool is_valid_ipv4(const sockaddr_t& address) { return address.family() == AF_INET && address.v4.sin_addr.s_addr != 0; }

bool is_valid_ipv6(const sockaddr_t& address) {
  return address.family() == AF_INET6 && !std::ranges::equal(address.v6.sin6_addr.s6_addr, in6addr_any.s6_addr);
}

bool is_nat64(const sockaddr_in6& address) { return has_prefix(address, kNat64Prefix); }

bool is_v4_embedded(const sockaddr_in6& address) { return is_nat64(address) || has_prefix(address, kMappedPrefix); }

// The last four bytes are the IPv4 address: 64:ff9b::102:304 gives 1.2.3.4. Port and address are
// in network order in both structures, so they are copied without swapping.
sockaddr_in to_v4(const sockaddr_in6& address) {
  if (!is_v4_embedded(address)) return {};
  sockaddr_in v4{.sin_family = AF_INET, .sin_port = address.sin6_port};
  std::memcpy(&v4.sin_addr, address.sin6_addr.s6_addr + sizeof(prefix), sizeof v4.sin_addr);
  return v4;
}

sockaddr_in6 to_v6(const sockaddr_in& address) {
  sockaddr_in6 v6{.sin6_family = AF_INET6, .sin6_port = address.sin_port};
  std::ranges::copy(kNat64Prefix, v6.sin6_addr.s6_addr);
  std::memcpy(v6.sin6_addr.s6_addr + sizeof(prefix), &address.sin_addr, sizeof address.sin_addr);
  return v6;
}

sockaddr_t to_v4(const sockaddr_t& address) {
  switch (address.family()) {
    case AF_INET: return address;
    // An address with nothing embedded comes back with family 0, which is how to_family() notices
    // the failure.
    case AF_INET6: return wrap(to_v4(address.v6));
    default: return {};
  }
}

sockaddr_t to_v6(const sockaddr_t& address) {
  switch (address.family()) {
    case AF_INET: return wrap(to_v6(address.v4));
    case AF_INET6: return address;
    default: return {};
  }
}

// `out` is written in either case, and after false it holds no address. The result is complete
// before it is assigned, so `in` and `out` may be the same object.
bool to_family(const sockaddr_t& in, sockaddr_t& out, bool want_ipv4) {
  out = want_ipv4 ? to_v4(in) : to_v6(in);
  return out.family() == (want_ipv4 ? AF_INET : AF_INET6);
}

}  // namespace sorvan::ip

namespace sorvan {

uint32_t parse_ipv4(const std::string& text) { return ip::parse<in_addr>(AF_INET, text).s_addr; }

bool is_public_ipv4(const std::string& text) {
  struct block {
    uint32_t first;
    uint32_t last;
  };
  static constexpr std::array<block, 6> kLocalBlocks = {{
      {0x0A000000, 0x0AFFFFFF},  // 10/8
      {0x7F000000, 0x7FFFFFFF},  // 127/8
      {0xAC100000, 0xAC1FFFFF},  // 172.16/12
      {0xA9FE0000, 0xA9FEFFFF},  // 169.254/16
      {0xC0A80000, 0xC0A8FFFF},  // 192.168/16
      {0x64400000, 0x647FFFFF},  // 100.64/10
  }};

  // Parsed here and not through parse_ipv4(), whose 0 for a bad text lies in none of the blocks
  // and would count as public.
  in_addr parsed{};
  if (evutil_inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
  const uint32_t address = ntohl(parsed.s_addr);
  return std::ranges::none_of(kLocalBlocks, [&](block each) { return each.first <= address && address <= each.last; });
}

}  // namespace sorvan
