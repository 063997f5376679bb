#pragma once

#include <string>
#include <vector>

namespace sorvan {

// The IPv4 addresses of every adapter that has an IPv4 gateway.
std::vector<std::string> get_gateway_adapter_addresses();

namespace network {

void remove_public_ipv4(std::vector<std::string>& addresses);

// Those of get_gateway_adapter_addresses() that are not public.
std::vector<std::string> get_local_addresses();
// The first of them; empty when there is none.
std::string get_local_address();

}  // namespace network
}  // namespace sorvan
