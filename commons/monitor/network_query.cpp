#include "commons/monitor/network_query.h"

#include <algorithm>
#include <cerrno>

#include "commons/log/log.h"
#include "commons/net/ip_address.h"
#include "commons/platform/socket_error.h"
#include "commons/util/format.h"

namespace sorvan {
namespace {

constexpr uint32_t kLowBandStartKhz = 2'400'000;
constexpr uint32_t kHighBandStartKhz = 5'000'000;
constexpr int kQualityPerLevel = 25;

bool is_in_use(const adapter_t& adapter) {
  const bool has_address = !adapter.ipv4.addresses.empty() || !adapter.ipv6.addresses.empty();
  const bool has_gateway = !adapter.ipv4.gateways.empty() || !adapter.ipv6.gateways.empty();
  return adapter.is_up && has_address && has_gateway;
}

std::string last_of(const std::vector<std::string>& texts) { return texts.empty() ? "" : texts.back(); }

std::string pick_ipv6_address(const std::vector<std::string>& addresses) {
  if (addresses.empty()) return {};
  const auto global = std::ranges::find_if(addresses, ip::is_global_ipv6);
  return global != addresses.end() ? *global : addresses.front();
}

int wifi_signal_level(int quality) { return quality > 0 ? quality / kQualityPerLevel + 1 : 0; }

int wifi_quality_to_rssi(int quality) {
  return wifi_link::kWeakestDbm + std::clamp(quality, 0, wifi_link::kBestQuality) / wifi_link::kQualityPerDb;
}

WifiBand wifi_band(uint32_t frequency_khz) {
  if (frequency_khz >= kHighBandStartKhz) return kWifiBand5000MHz;
  return frequency_khz >= kLowBandStartKhz ? kWifiBand2400MHz : kWifiBandUnknown;
}

std::string format_bssid(const bssid_t& id) {
  return format("%02x:%02x:%02x:%02x:%02x:%02x", id[0], id[1], id[2], id[3], id[4], id[5]);
}

void describe_wifi(const std::optional<wifi_link>& link, network_info_t& info) {
  info.type = link ? kNetworkWifi : kNetworkDisconnected;
  if (!link) return;
  info.subtype = wifi_band(link->frequency_khz);
  info.level = wifi_signal_level(link->quality);
  info.rssi = link->rssi_dbm.value_or(wifi_quality_to_rssi(link->quality));
  info.asu = link->quality;
  info.ssid = link->ssid;
  if (link->bssid) info.bssid = format_bssid(*link->bssid);
}

void log_failure(int error) {
  log(LogLevel::warning, "Failed to get network adapter addresses, err=%d", error);
  if (error == ENODATA) {
    log(LogLevel::warning, "No addresses were found when getting network adapters");
  } else {
    log(LogLevel::warning, "failed to get network adapter, err=%s", socket_error_string(error).c_str());
  }
}

}  // namespace

network_info_t get_network_info() {
  const adapter_list list = list_adapters();
  if (list.error != 0) log_failure(list.error);
  return describe_network(list.adapters, get_wifi_link);
}

network_info_t describe_network(const std::vector<adapter_t>& adapters,
                                const std::function<std::optional<wifi_link>(int)>& find_wifi) {
  const auto adapter = std::ranges::find_if(adapters, is_in_use);
  if (adapter == adapters.end()) return {};

  network_info_t info{.ipv4 = last_of(adapter->ipv4.addresses),
                      .ipv4_gateway = last_of(adapter->ipv4.gateways),
                      .ipv6 = pick_ipv6_address(adapter->ipv6.addresses),
                      .addresses = adapter->ipv6.addresses,
                      .ipv6_gateway = last_of(adapter->ipv6.gateways)};
  if (adapter->kind == AdapterKind::ethernet) info.type = kNetworkLan;
  if (adapter->kind == AdapterKind::wireless) describe_wifi(find_wifi(adapter->index), info);
  return info;
}

}  // namespace sorvan
