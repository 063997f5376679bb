#include "commons/platform/wifi.h"

#include <linux/genetlink.h>
#include <linux/nl80211.h>

#include <algorithm>

#include "commons/platform/linux/netlink.h"
#include "commons/util/raw_bytes.h"

namespace sorvan {
namespace {

using netlink::find_attribute;

constexpr uint32_t kKhzPerMhz = 1000;

// Hands over the attributes of each entry. A list that fails is as good as an empty one.
void dump(uint16_t family, uint8_t command, const std::string& filter,
          const std::function<void(std::string_view)>& on_entry) {
  netlink::dump(NETLINK_GENERIC, family, to_bytes(genlmsghdr{.cmd = command}) + filter,
                [&](std::string_view entry) { on_entry(netlink::skip(entry, sizeof(genlmsghdr))); });
}

// From the list of all families: asking for an absent one by name makes the kernel run its module loader each time.
std::optional<uint16_t> find_wifi_family() {
  constexpr std::string_view kTerminatedName(NL80211_GENL_NAME, sizeof NL80211_GENL_NAME);
  std::optional<uint16_t> id;
  dump(GENL_ID_CTRL, CTRL_CMD_GETFAMILY, {}, [&](std::string_view family) {
    if (find_attribute(family, CTRL_ATTR_FAMILY_NAME) != kTerminatedName) return;
    id = from_bytes<uint16_t>(find_attribute(family, CTRL_ATTR_FAMILY_ID));
  });
  return id;
}

int index_of(std::string_view interface) { return from_bytes<int>(find_attribute(interface, NL80211_ATTR_IFINDEX)); }

std::string only_adapter(int index) {
  return to_bytes(nlattr{.nla_len = sizeof(nlattr) + sizeof index, .nla_type = NL80211_ATTR_IFINDEX}) + to_bytes(index);
}

// The kernel has no figure for quality.
int quality_of(int rssi_dbm) {
  return std::clamp(wifi_link::kQualityPerDb * (rssi_dbm - wifi_link::kWeakestDbm), 0, wifi_link::kBestQuality);
}

void read_access_point(std::string_view station, wifi_link& link) {
  link.bssid = from_bytes<bssid_t>(find_attribute(station, NL80211_ATTR_MAC));
  const auto signal = find_attribute(find_attribute(station, NL80211_ATTR_STA_INFO), NL80211_STA_INFO_SIGNAL);
  if (signal.empty()) return;
  link.rssi_dbm = from_bytes<int8_t>(signal);
  link.quality = quality_of(*link.rssi_dbm);
}

}  // namespace

std::vector<int> list_wireless_adapters() {
  std::vector<int> indexes;
  if (const auto family = find_wifi_family()) {
    dump(*family, NL80211_CMD_GET_INTERFACE, {}, [&](auto interface) { indexes.push_back(index_of(interface)); });
  }
  return indexes;
}

std::optional<wifi_link> get_wifi_link(int adapter_index) {
  const auto family = find_wifi_family();
  if (!family) return std::nullopt;

  wifi_link link;
  dump(*family, NL80211_CMD_GET_INTERFACE, {}, [&](std::string_view interface) {
    if (index_of(interface) != adapter_index) return;
    link.ssid = find_attribute(interface, NL80211_ATTR_SSID);
    link.frequency_khz = from_bytes<uint32_t>(find_attribute(interface, NL80211_ATTR_WIPHY_FREQ)) * kKhzPerMhz;
  });
  // The first station that a client knows is its access point.
  dump(*family, NL80211_CMD_GET_STATION, only_adapter(adapter_index), [&](std::string_view station) {
    if (!link.bssid) read_access_point(station, link);
  });

  if (link.ssid.empty() && !link.bssid) return std::nullopt;
  return link;
}

}  // namespace sorvan
