// Makes one picture of the network out of what the system says of its adapters.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "commons/platform/adapters.h"
#include "commons/platform/wifi.h"
#include "sorvan/network_info.h"

namespace sorvan {

// Asks the system, from any thread. A failure is logged and gives a network of unknown type.
network_info_t get_network_info();

// Describes the first adapter that is up and has an address and a gateway. `find_wifi` is asked only if that one is
// wireless.
network_info_t describe_network(const std::vector<adapter_t>& adapters,
                                const std::function<std::optional<wifi_link>(int adapter_index)>& find_wifi);

}  // namespace sorvan
