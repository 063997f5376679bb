#include "commons/monitor/network_monitor.h"

#include <utility>

#include "commons/log/log.h"
#include "commons/monitor/local_addresses.h"
#include "commons/monitor/network_monitor_impl.h"
#include "commons/monitor/network_query.h"
#include "commons/monitor/network_type.h"

namespace sorvan {

// Watching starts before the first look, so that no change falls between the two.
NetworkMonitor::NetworkMonitor(Report report)
    : changeThread_(report ? std::make_unique<NetworkMonitorImpl>(std::move(report)) : nullptr) {
  refreshNetworkInfo();
}

NetworkMonitor::~NetworkMonitor() = default;

void NetworkMonitor::refreshNetworkInfo() {
  network_info_t info = get_network_info();
  if (info.ipv4.empty()) info.ipv4 = network::get_local_address();
  updateNetworkInfo(info);
}

void NetworkMonitor::updateNetworkInfo(const network_info_t& info) {
  const int oldType = current_.type;
  const bool ipv6OnlyChanged = info.is_ipv6_only() != current_.is_ipv6_only();
  current_ = info;
  if (info.type == oldType && !ipv6OnlyChanged) return;

  log(LogLevel::info,
      "network: '%s' -> '%s' ipv4/v6 '%s'/'%s' gw '%s'/'%s' subtype %d level %d ssid '%s' bssid '%s' rssi %d asu %d",
      getNetworkTypeName(oldType), getNetworkTypeName(info.type), info.ipv4.c_str(), info.ipv6.c_str(),
      info.ipv4_gateway.c_str(), info.ipv6_gateway.c_str(), info.subtype, info.level, info.ssid.c_str(),
      info.bssid.c_str(), info.rssi, info.asu);
  emit(ipv6OnlyChanged, oldType, info.type);
}

}  // namespace sorvan
