#pragma once

#include <string>
#include <vector>

namespace sorvan {

enum class AdapterKind { ethernet, wireless, other };

struct adapter_t {
  // What the adapter has of one address family, as texts in the system's order.
  struct family {
    std::vector<std::string> addresses;
    std::vector<std::string> gateways;
  };

  int index = 0;
  AdapterKind kind = AdapterKind::other;
  bool is_up = false;
  family ipv4;
  family ipv6;
};

struct adapter_list {
  // An errno value; ENODATA when the machine has no address at all, not even on loopback.
  int error = 0;
  // The one with the best default route comes first. Loopback is no adapter.
  std::vector<adapter_t> adapters;
};

adapter_list list_adapters();

}  // namespace sorvan
