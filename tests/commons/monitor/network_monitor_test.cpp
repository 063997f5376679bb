#include "commons/monitor/network_monitor.h"

#include <gmock/gmock.h>

#include "commons/monitor/network_monitor_impl.h"
#include "tests/support/log_capture.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using Change = std::tuple<bool, int, int>;

network_info_t dualStack(int type) {
  return {
      .ipv4 = "10.0.0.2", .ipv4_gateway = "10.0.0.1", .ipv6 = "2001:db8::2", .ipv6_gateway = "fe80::1", .type = type};
}

TEST(NetworkInfo, IsIpv6OnlyOnALocalNetworkThatOnlyGlobalIpv6LeadsOutOf) {
  const std::pair<network_info_t, bool> cases[] = {
      {dualStack(kNetworkLan), false},
      {{.ipv4 = "10.0.0.2", .ipv6 = "2001:db8::2", .type = kNetworkLan}, true},
      {{.ipv4_gateway = "10.0.0.1", .ipv6 = "3ffe::2", .type = kNetworkWifi}, true},
      {{.ipv6 = "2001:db8::2", .type = kNetwork4G}, false},
      {{.ipv6 = "fe80::2", .type = kNetworkLan}, false},
      {{.ipv6 = "2001:nonsense", .type = kNetworkLan}, false},
  };
  for (const auto& [info, ipv6Only] : cases) {
    EXPECT_EQ(info.is_ipv6_only(), ipv6Only) << info.ipv6;
    EXPECT_EQ(info.local_address(), ipv6Only ? info.ipv6 : info.ipv4);
  }
}

TEST(NetworkMonitor, SignalsOnlyANewTypeOrANewIpv6OnlyState) {
  NetworkMonitor monitor({});
  monitor.updateNetworkInfo(dualStack(kNetworkLan));
  const LogCapture log;
  std::vector<Change> changes;
  sigslot::has_slots receiver;
  monitor.connect(&receiver, [&](bool flipped, int from, int to) {
    EXPECT_EQ(monitor.networkInfo().type, to);
    changes.emplace_back(flipped, from, to);
  });

  network_info_t info = dualStack(kNetworkLan);
  info.ipv4 = "10.0.0.3";
  monitor.updateNetworkInfo(info);
  EXPECT_EQ(monitor.networkInfo().ipv4, "10.0.0.3");

  info.ipv4_gateway.clear();
  monitor.updateNetworkInfo(info);
  monitor.updateNetworkInfo({.type = kNetwork4G});
  monitor.updateNetworkInfo({});

  EXPECT_THAT(changes, ElementsAre(Change{true, kNetworkLan, kNetworkLan}, Change{true, kNetworkLan, kNetwork4G},
                                   Change{false, kNetwork4G, kNetworkUnknown}));
  ASSERT_EQ(log.lines(LogLevel::info).size(), 3);
  EXPECT_EQ(log.lines().front(),
            "network: 'LAN' -> 'LAN' ipv4/v6 '10.0.0.3'/'2001:db8::2' gw ''/'fe80::1' subtype 0 level -1 ssid '' "
            "bssid '' rssi -1 asu -1");
  EXPECT_EQ(log.count("'4G' -> 'NETWORK_UNKOWN'"), 1);
}

TEST(NetworkMonitor, PollsUnlessAWifiNetworkIsFullyKnown) {
  const auto interval = NetworkMonitorImpl::poll_interval_ms;
  EXPECT_EQ(interval({.type = kNetworkWifi, .ssid = "home", .bssid = "0a:1b:2c:3d:4e:5f"}), std::nullopt);
  EXPECT_EQ(interval({.type = kNetworkDisconnected, .ssid = "home", .bssid = "0a:1b:2c:3d:4e:5f"}), 2000);
  EXPECT_EQ(interval({.type = kNetworkWifi, .ssid = "home"}), 2000);
  EXPECT_EQ(interval({.type = kNetworkLan}), 2000);
}

}  // namespace
}  // namespace sorvan::test
