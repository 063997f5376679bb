#include "commons/platform/address_watch.h"

#include <linux/rtnetlink.h>

#include <cerrno>

#include "commons/platform/linux/netlink.h"
#include "commons/util/raw_bytes.h"

namespace sorvan {
namespace {

constexpr uint32_t kGroups =
    RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;

// A storm of notices must not keep the caller from its stop signal.
constexpr int kMaxNoticesPerCall = 256;

bool matters(uint16_t type, std::string_view body) {
  const bool is_route = type == RTM_NEWROUTE || type == RTM_DELROUTE;
  return !is_route || from_bytes<rtmsg>(body).rtm_dst_len == 0;
}

}  // namespace

address_watch::address_watch() : socket_(netlink::open(NETLINK_ROUTE, kGroups)) {}

bool address_watch::take_changes() {
  bool changed = false;
  for (int i = 0; i < kMaxNoticesPerCall; ++i) {
    const int error = netlink::receive(socket_, [&](uint16_t type, auto body) { changed |= matters(type, body); });
    if (error == EAGAIN) break;
    // Any other error means that notices were lost.
    changed |= error != 0;
  }
  return changed;
}

}  // namespace sorvan
