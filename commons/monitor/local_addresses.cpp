#include "commons/monitor/local_addresses.h"

#include "commons/log/log.h"
#include "commons/net/ip_address.h"
#include "commons/platform/adapters.h"

namespace sorvan {

std::vector<std::string> get_gateway_adapter_addresses() {
  const adapter_list list = list_adapters();
  if (list.error != 0) log(LogLevel::warning, "GetAdaptersInfo failed with error: %d\n", list.error);

  std::vector<std::string> addresses;
  for (const adapter_t& adapter : list.adapters) {
    if (adapter.ipv4.gateways.empty()) continue;
    addresses.insert(addresses.end(), adapter.ipv4.addresses.begin(), adapter.ipv4.addresses.end());
  }
  return addresses;
}

namespace network {

void remove_public_ipv4(std::vector<std::string>& addresses) {
  std::erase_if(addresses, [](const std::string& text) { return ip::is_ipv4_address(text) && is_public_ipv4(text); });
}

std::vector<std::string> get_local_addresses() {
  std::vector<std::string> addresses = get_gateway_adapter_addresses();
  remove_public_ipv4(addresses);
  return addresses;
}

std::string get_local_address() {
  const std::vector<std::string> addresses = get_local_addresses();
  return addresses.empty() ? "" : addresses.front();
}

}  // namespace network
}  // namespace sorvan
