#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvan {

using bssid_t = std::array<uint8_t, 6>;

// An adapter's connection to an access point, as far as the driver tells.
struct wifi_link {
  // The customary scale of quality runs evenly from -100 to -50 dBm.
  static constexpr int kBestQuality = 100;
  static constexpr int kWeakestDbm = -100;
  static constexpr int kQualityPerDb = 2;

  std::string ssid;
  std::optional<bssid_t> bssid;
  int quality = 0;
  std::optional<int> rssi_dbm;
  uint32_t frequency_khz = 0;
};

// The indexes of the wireless adapters, connected or not.
std::vector<int> list_wireless_adapters();

// Nothing when the adapter is not connected, or the system will not say.
std::optional<wifi_link> get_wifi_link(int adapter_index);

}  // namespace sorvan
