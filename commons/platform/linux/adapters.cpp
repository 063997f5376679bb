#include "commons/platform/adapters.h"

#include <arpa/inet.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <net/if_arp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <map>

#include "commons/platform/linux/netlink.h"
#include "commons/platform/wifi.h"
#include "commons/util/raw_bytes.h"

namespace sorvan {
namespace {

using netlink::find_attribute;
using netlink::skip;

// Empty unless the bytes are an address of that family, and it is IPv4 or IPv6.
std::string address_text(int family, std::string_view bytes) {
  const auto address = from_bytes<in6_addr>(bytes);
  std::array<char, INET6_ADDRSTRLEN> text{};
  return !bytes.empty() && inet_ntop(family, &address, text.data(), text.size()) != nullptr ? text.data() : "";
}

// Puts the adapters together from the kernel's lists of links, addresses and routes.
class adapter_survey {
 public:
  int run() {
    int error = dump<ifinfomsg>(RTM_GETLINK, &adapter_survey::add_link);
    if (error == 0) error = dump<ifaddrmsg>(RTM_GETADDR, &adapter_survey::add_address);
    if (error == 0) error = dump<rtmsg>(RTM_GETROUTE, &adapter_survey::add_route);
    return error == 0 && !saw_address_ ? ENODATA : error;
  }

  std::vector<adapter_t> best_first() const {
    std::multimap<uint32_t, const adapter_t*> by_metric;
    for (const auto& [index, link] : links_) by_metric.emplace(link.best_metric, &link.adapter);

    std::vector<adapter_t> adapters;
    adapters.reserve(by_metric.size());
    for (const auto& [metric, adapter] : by_metric) adapters.push_back(*adapter);
    return adapters;
  }

 private:
  struct link_t {
    adapter_t adapter;
    uint32_t best_metric = std::numeric_limits<uint32_t>::max();

    adapter_t::family& of(int family) { return family == AF_INET ? adapter.ipv4 : adapter.ipv6; }
  };

  template <class Header>
  int dump(uint16_t type, void (adapter_survey::*add)(const Header&, std::string_view attributes)) {
    return netlink::dump(NETLINK_ROUTE, type, to_bytes(Header{}), [&](std::string_view entry) {
      (this->*add)(from_bytes<Header>(entry), skip(entry, sizeof(Header)));
    });
  }

  // A wireless link calls itself Ethernet too.
  AdapterKind kind_of(const ifinfomsg& link) const {
    if (std::ranges::find(wireless_, link.ifi_index) != wireless_.end()) return AdapterKind::wireless;
    return link.ifi_type == ARPHRD_ETHER ? AdapterKind::ethernet : AdapterKind::other;
  }

  void add_link(const ifinfomsg& link, std::string_view /*attributes*/) {
    if ((link.ifi_flags & IFF_LOOPBACK) != 0) return;
    links_[link.ifi_index].adapter = {
        .index = link.ifi_index, .kind = kind_of(link), .is_up = (link.ifi_flags & IFF_RUNNING) != 0};
  }

  void add_address(const ifaddrmsg& address, std::string_view attributes) {
    saw_address_ = true;
    const auto link = links_.find(static_cast<int>(address.ifa_index));
    // An address cannot be used until it has proved unique.
    if (link == links_.end() || (address.ifa_flags & IFA_F_TENTATIVE) != 0) return;

    // Where both are given, as on a point-to-point link, IFA_ADDRESS is the far end.
    const std::string_view local = find_attribute(attributes, IFA_LOCAL);
    std::string text =
        address_text(address.ifa_family, local.empty() ? find_attribute(attributes, IFA_ADDRESS) : local);
    if (!text.empty()) link->second.of(address.ifa_family).addresses.push_back(std::move(text));
  }

  void add_route(const rtmsg& route, std::string_view attributes) {
    if (route.rtm_dst_len != 0 || route.rtm_table != RT_TABLE_MAIN) return;
    const auto metric = from_bytes<uint32_t>(find_attribute(attributes, RTA_PRIORITY));
    add_gateway(from_bytes<int>(find_attribute(attributes, RTA_OIF)), route.rtm_family, metric, attributes);

    for (std::string_view hops = find_attribute(attributes, RTA_MULTIPATH); !hops.empty();) {
      const auto hop = from_bytes<rtnexthop>(hops);
      if (hop.rtnh_len < sizeof hop) break;
      add_gateway(hop.rtnh_ifindex, route.rtm_family, metric, skip(hops.substr(0, hop.rtnh_len), sizeof hop));
      hops = skip(hops, hop.rtnh_len);
    }
  }

  void add_gateway(int index, int family, uint32_t metric, std::string_view attributes) {
    const auto link = links_.find(index);
    std::string text = address_text(family, find_attribute(attributes, RTA_GATEWAY));
    if (link == links_.end() || text.empty()) return;
    link->second.of(family).gateways.push_back(std::move(text));
    link->second.best_metric = std::min(link->second.best_metric, metric);
  }

  const std::vector<int> wireless_ = list_wireless_adapters();
  std::map<int, link_t> links_;
  bool saw_address_ = false;
};

}  // namespace

adapter_list list_adapters() {
  adapter_survey survey;
  if (const int error = survey.run(); error != 0) return {.error = error};
  return {.adapters = survey.best_first()};
}

}  // namespace sorvan
