// The little of netlink that we need: asking the kernel for a list, and reading its messages.
#pragma once

#include <linux/netlink.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>

#include "commons/platform/file_descriptor.h"

namespace sorvan::netlink {

// What follows a header or a record of `size` bytes and its padding.
inline std::string_view skip(std::string_view bytes, size_t size) {
  return bytes.substr(std::min<size_t>(NLMSG_ALIGN(size), bytes.size()));
}

// The value of one attribute in a run of them; empty when it is absent.
std::string_view find_attribute(std::string_view attributes, uint16_t type);

// Never blocks. `groups` are the notices to receive.
file_descriptor open(int protocol, uint32_t groups = 0);

// Hands over each message of the next datagram. This and dump() return 0 or an errno value.
int receive(const file_descriptor& socket, const std::function<void(uint16_t type, std::string_view body)>& on_message);

// Asks for a list and hands over each of its entries.
int dump(int protocol, uint16_t type, std::string_view request, const std::function<void(std::string_view)>& on_entry);

}  // namespace sorvan::netlink
