// What sessions and relay servers tell each other about how media arrives.
#pragma once

#include <array>
#include <vector>

#include "commons/net/ip_address.h"
#include "commons/packet/packet.h"
#include "media/packets/receive_stat_data.h"

namespace sorvan {

// How this user's audio reaches the server.
struct PSpeakerReport : packet_of<PSpeakerReport, Service::relay, 21> {
  uint32_t cid = 0;
  uint32_t uid = 0;
  simple_receive_stat_data stat;

  static auto fields(auto& self) { return std::tie(self.cid, self.uid, self.stat); }
};

struct PresenterEntry {
  std::array<uint16_t, 6> unused{};
  uint8_t loss = 0;        // percent
  uint16_t cleanKbps = 0;  // bounds the next bitrate when there is little loss
  uint16_t lossyKbps = 0;  // and when there is much

  static auto fields(auto& self) { return std::tie(self.unused, self.loss, self.cleanKbps, self.lossyKbps); }
};

// How this user's video reaches its audience. The last entry is the one that counts.
struct PPresenterReport : packet_of<PPresenterReport, Service::relay, 102> {
  uint32_t cid = 0;
  uint32_t uid = 0;
  uint8_t unused = 0;
  std::vector<PresenterEntry> entries;

  static auto fields(auto& self) { return std::tie(self.cid, self.uid, self.unused, self.entries); }
};

// A server that the listener is connected to. Unlike everywhere else, the port too is in network order.
struct ListenerRelay {
  uint32_t ip = 0;  // 0 for an IPv6 server
  uint16_t port = 0;

  static ListenerRelay of(const ip::sockaddr_t& server) {
    return {server.family() == AF_INET ? server.v4.sin_addr.s_addr : 0, htons(server.port())};
  }

  static auto fields(auto& self) { return std::tie(self.ip, self.port); }
};

struct ListenerReportBody {
  uint32_t cid = 0;
  uint32_t uid = 0;
  uint32_t peer = 0;
  std::vector<ListenerRelay> relays;
  simple_receive_stat_data stat;

  static auto fields(auto& self) { return std::tie(self.cid, self.uid, self.peer, self.relays, self.stat); }
};

// How the packets of `peer` arrive here. Both travel inside a PUserReport.
struct PListenerAudioReport_v2 : packet_of<PListenerAudioReport_v2, Service::relay, 22>, ListenerReportBody {};
struct PListenerVideoReport : packet_of<PListenerVideoReport, Service::relay, 70>, ListenerReportBody {};

struct PVideoDownlinkStat : packet_of<PVideoDownlinkStat, Service::relay, 86> {
  uint32_t cid = 0;
  uint32_t uid = 0;
  uint32_t peer = 0;
  uint8_t level = 0;    // the media library's
  uint32_t figure = 0;  // the peer manager's running measure of the video of `peer`
  uint64_t reserved = 0;

  static auto fields(auto& self) {
    return std::tie(self.cid, self.uid, self.peer, self.level, self.figure, self.reserved);
  }
};

}  // namespace sorvan
