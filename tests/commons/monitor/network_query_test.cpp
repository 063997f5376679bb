#include "commons/monitor/network_query.h"

#include <gmock/gmock.h>

#include "commons/monitor/local_addresses.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;

adapter_t adapter(AdapterKind kind, const std::string& address) {
  return {.kind = kind, .is_up = true, .ipv4 = {.addresses = {address}, .gateways = {"10.0.0.1"}}};
}

network_info_t describe(const std::vector<adapter_t>& adapters, const std::optional<wifi_link>& link = {}) {
  return describe_network(adapters, [&](int) { return link; });
}

network_info_t describeWifi(const wifi_link& link) {
  return describe({adapter(AdapterKind::wireless, "10.0.0.2")}, link);
}

TEST(NetworkQuery, TakesTheFirstAdapterThatIsUpWithAnAddressAndAGateway) {
  std::vector<adapter_t> adapters(3, adapter(AdapterKind::ethernet, "10.0.0.2"));
  adapters[0].is_up = false;
  adapters[1].ipv4.addresses.clear();
  adapters[2].ipv4.gateways.clear();
  EXPECT_EQ(describe(adapters).type, kNetworkUnknown);
  EXPECT_EQ(describe(adapters).ipv4, "");

  adapters.push_back(adapter(AdapterKind::ethernet, "10.0.0.3"));
  adapters.push_back(adapter(AdapterKind::ethernet, "10.0.0.4"));
  EXPECT_EQ(describe(adapters).type, kNetworkLan);
  EXPECT_EQ(describe(adapters).ipv4, "10.0.0.3");
}

TEST(NetworkQuery, TheLastIpv4AddressAndGatewaysWinButTheFirstGlobalIpv6Address) {
  adapter_t crowded{.is_up = true,
                    .ipv4 = {{"10.0.0.2", "10.0.0.3"}, {"10.0.0.1", "10.0.0.254"}},
                    .ipv6 = {{"fe80::2", "fd00::2", "2001:db8::2", "3ffe::2"}, {"fe80::1", "fe80::9"}}};
  const network_info_t info = describe({crowded});
  EXPECT_EQ(info.ipv4, "10.0.0.3");
  EXPECT_EQ(info.ipv4_gateway, "10.0.0.254");
  EXPECT_EQ(info.ipv6, "2001:db8::2");
  EXPECT_EQ(info.addresses, crowded.ipv6.addresses);
  EXPECT_EQ(info.ipv6_gateway, "fe80::9");

  crowded.ipv6.addresses.resize(2);
  EXPECT_EQ(describe({crowded}).ipv6, "fe80::2");
}

TEST(NetworkQuery, ATunnelAndAnUnconnectedWirelessAdapterKeepTheirAddresses) {
  const network_info_t tunnel = describe({adapter(AdapterKind::other, "10.8.0.2")});
  EXPECT_EQ(tunnel.type, kNetworkUnknown);
  EXPECT_EQ(tunnel.ipv4, "10.8.0.2");

  const network_info_t wireless = describe({adapter(AdapterKind::wireless, "10.0.0.2")});
  EXPECT_EQ(wireless.type, kNetworkDisconnected);
  EXPECT_EQ(wireless.ipv4, "10.0.0.2");
  EXPECT_EQ(wireless.level, -1);
}

TEST(NetworkQuery, DescribesAWifiNetwork) {
  const network_info_t info =
      describeWifi({.ssid = "caf\xE9", .bssid = bssid_t{0x0A, 0x1B, 0, 0xFF, 4, 5}, .quality = 80, .rssi_dbm = -42});
  EXPECT_EQ(info.type, kNetworkWifi);
  EXPECT_EQ(info.ssid, "caf\xE9");
  EXPECT_EQ(info.bssid, "0a:1b:00:ff:04:05");
  EXPECT_EQ(info.asu, 80);
  EXPECT_EQ(info.rssi, -42);
}

TEST(NetworkQuery, QualityGivesTheLevelAndStandsInForAMissingRssi) {
  const int cases[][3] = {{0, 0, -100}, {1, 1, -100}, {24, 1, -88}, {25, 2, -88},
                          {51, 3, -75}, {99, 4, -51}, {100, 5, -50}};
  for (const auto& [quality, level, rssi] : cases) {
    const network_info_t info = describeWifi({.quality = quality});
    EXPECT_EQ(info.level, level) << quality;
    EXPECT_EQ(info.rssi, rssi) << quality;
  }
}

TEST(NetworkQuery, TheFrequencyGivesTheBand) {
  const std::pair<uint32_t, int> cases[] = {{2'399'999, 0}, {2'400'000, 100}, {4'999'999, 100}, {5'000'000, 101}};
  for (const auto& [khz, band] : cases) EXPECT_EQ(describeWifi({.frequency_khz = khz}).subtype, band) << khz;
}

TEST(LocalAddresses, OnlyPublicIpv4AddressesAreRemoved) {
  std::vector<std::string> addresses = {"203.0.113.7", "192.168.1.5", "fe80::1", "0.0.0.0"};
  network::remove_public_ipv4(addresses);
  EXPECT_THAT(addresses, ElementsAre("192.168.1.5", "fe80::1", "0.0.0.0"));
}

}  // namespace
}  // namespace sorvan::test
