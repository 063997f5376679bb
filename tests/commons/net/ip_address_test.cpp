/*
 * Checks how text becomes a socket address and back, how IPv4 is carried inside IPv6, and which
 * addresses count as public. Most checks start from ip::to_address and compare the outcome with
 * literal text or with a second address built the same way. The tests share no state and open no
 * sockets, so their order does not matter.
 */
#include "commons/net/ip_address.h"

#include <gtest/gtest.h>

#include "commons/net/address_info.h"

namespace sorvan::test {
namespace {

TEST(IpAddressTest, TextsGoThereAndBack) {
  const struct {
    const char* text;
    int family;
    const char* printed;
    const char* bare;
  } cases[] = {
      {"10.1.2.3", AF_INET, "10.1.2.3:8000", "10.1.2.3"},
      {"2001:db8::1", AF_INET6, "2001:db8::1", "2001:db8::1"},
      {"example.test", AF_INET, "0.0.0.0:8000", ""},
      {"not:an:address", AF_INET6, "::", ""},
      {"0.0.0.0", AF_UNSPEC, "", ""},
      {"name", AF_UNSPEC, "", ""},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.text);
    const auto address = ip::to_address(each.text, 8000);
    EXPECT_EQ(address.family(), each.family);
    EXPECT_EQ(address.port(), each.family == AF_UNSPEC ? 0 : 8000);
    EXPECT_EQ(ip::to_string(address), each.printed);
    EXPECT_EQ(ip::address_to_string(address), each.bare);
  }
  EXPECT_EQ(ip::in_addr_to_string(parse_ipv4("192.0.2.1")), "192.0.2.1");
  EXPECT_EQ((address_info_v2{"10.1.2.3", {7, 8}}).to_string(), "10.1.2.3:7");
  EXPECT_EQ((address_info_v2{"10.1.2.3", {}}).to_string(), "10.1.2.3:0");
}

TEST(IpAddressTest, TranslatesThroughTheNat64Prefix) {
  const auto v4 = ip::to_address("192.0.2.1", 8000);
  const auto v6 = ip::to_v6(v4);
  EXPECT_EQ(v6, ip::to_address("64:ff9b::c000:201", 8000));
  EXPECT_NE(v6, ip::to_address("64:ff9b::c000:202", 8000));
  EXPECT_EQ(ip::to_v4(v6), v4);
  EXPECT_EQ(ip::to_v4(ip::to_address("::ffff:192.0.2.1", 8000)), v4);

  ip::sockaddr_t out;
  // 2001:db8::1 carries no IPv4 address, so the conversion has to fail.
  EXPECT_FALSE(ip::to_family(ip::to_address("2001:db8::1", 1), out, /*want_ipv4=*/true));
  EXPECT_TRUE(ip::to_family(v4, out, /*want_ipv4=*/false));
  EXPECT_EQ(out, v6);
}

TEST(IpAddressTest, TellsPublicAddressesFromLocalOnes) {
  for (const char* text : {"172.32.0.0", "100.63.255.255", "8.8.8.8"}) EXPECT_TRUE(is_public_ipv4(text)) << text;
  for (const char* text : {"172.31.255.255", "100.64.0.1", "169.254.10.1", "10.0.0.0", "127.1.1.1", "192.168.0.9", "x"})
    EXPECT_FALSE(is_public_ipv4(text)) << text;

  for (const char* text : {"2001:db8::1", "3ffe::1"}) EXPECT_TRUE(ip::is_global_ipv6(text)) << text;
  for (const char* text : {"fe80::1", "::1", "4000::1", ""}) EXPECT_FALSE(ip::is_global_ipv6(text)) << text;
}

}  // namespace
}  // namespace sorvan::test
