// How two users find each other through an ICE server, and then probe the direct path. A server groups its members by
// `resource`, which is the vendor key, "-" and the channel's name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "commons/net/address_info.h"
#include "commons/packet/packet.h"

namespace sorvan {

// An ICE server listens on all of these, and a channel's id picks one.
inline constexpr uint16_t kFirstIcePort = 3000;
inline constexpr uint16_t kIcePortCount = 4;

using IceDetail = std::map<uint32_t, std::string>;

struct peer_info {
  std::string peerId;
  uint32_t uid = 0;

  bool operator==(const peer_info&) const = default;

  static auto fields(auto& self) { return std::tie(self.peerId, self.uid); }
};

struct p_join_ice3 : packet_of<p_join_ice3, Service::ice, 18> {
  std::string vendorKey;
  std::string resource;
  std::string peerId;
  uint32_t uid = 0;
  std::vector<address_info_v2> localAddresses;
  IceDetail detail;

  static auto fields(auto& self) {
    return std::tie(self.vendorKey, self.resource, self.peerId, self.uid, self.localAddresses, self.detail);
  }
};

struct p_join_ice3_reply : packet_of<p_join_ice3_reply, Service::ice, 19> {
  uint32_t code = 0;  // 0 joined
  std::string resource;
  std::string peerId;
  uint32_t uid = 0;
  address_info_v2 publicAddress;  // where the join came from
  std::vector<peer_info> peers;
  IceDetail detail;

  static auto fields(auto& self) {
    return std::tie(self.code, self.resource, self.peerId, self.uid, self.publicAddress, self.peers, self.detail);
  }
};

struct p_ping_ice2 : packet_of<p_ping_ice2, Service::ice, 12> {
  std::string resource;
  std::string peerId;
  uint32_t uid = 0;
  uint16_t seq = 0;

  static auto fields(auto& self) { return std::tie(self.resource, self.peerId, self.uid, self.seq); }
};

struct p_pong_ice2 : packet_of<p_pong_ice2, Service::ice, 13> {
  std::string resource;
  std::string peerId;
  uint32_t uid = 0;
  uint16_t seq = 0;
  std::vector<peer_info> peers;

  static auto fields(auto& self) { return std::tie(self.resource, self.peerId, self.uid, self.seq, self.peers); }
};

struct IceMemberBody {
  std::string resource;
  std::string peerId;
  uint32_t uid = 0;

  static auto fields(auto& self) { return std::tie(self.resource, self.peerId, self.uid); }
};

struct p_quit_ice : packet_of<p_quit_ice, Service::ice, 5>, IceMemberBody {};
struct p_quit_ice_reply : packet_of<p_quit_ice_reply, Service::ice, 6>, IceMemberBody {};
// Tells the member that it names to start over, since the other one has moved.
struct p_peer_change_addr : packet_of<p_peer_change_addr, Service::ice, 22>, IceMemberBody {};

// Asks the server to introduce the sender and another member.
struct p_stun_request3 : packet_of<p_stun_request3, Service::ice, 20> {
  std::string resource;
  std::string fromId;
  std::string toId;
  uint32_t fromUid = 0;
  uint32_t toUid = 0;
  IceDetail detail;

  static auto fields(auto& self) {
    return std::tie(self.resource, self.fromId, self.toId, self.fromUid, self.toUid, self.detail);
  }
};

// Tells its receiver, `from`, to start pinging the member `to`.
struct p_start_stun3 : packet_of<p_start_stun3, Service::ice, 21> {
  // The keys of `detail`, whose values are decimal texts, and the values that mean something.
  static constexpr uint32_t kPathModeKey = 1;
  static constexpr uint32_t kDisabledKey = 2;
  static constexpr int kPathModeWithThreshold = 3;
  static constexpr int kDisabled = 1;

  std::string resource;
  std::string fromId;
  std::string stunId;
  std::string toId;
  std::vector<address_info_v2> toAddresses;
  uint32_t fromUid = 0;
  uint32_t toUid = 0;
  uint32_t rtt = 0;  // the threshold: how many ms of delay the direct path may have
  IceDetail detail;

  static auto fields(auto& self) {
    return std::tie(self.resource, self.fromId, self.stunId, self.toId, self.toAddresses, self.fromUid, self.toUid,
                    self.rtt, self.detail);
  }
};

struct PeerProbeBody {
  std::string resource;
  std::string fromId;
  std::string toId;
  uint32_t fromUid = 0;
  uint32_t toUid = 0;
  uint64_t ts = 0;  // the pinging side's tick_ms(), in the pong too

  static auto fields(auto& self) {
    return std::tie(self.resource, self.fromId, self.toId, self.fromUid, self.toUid, self.ts);
  }
};

struct p_ping_peer2 : packet_of<p_ping_peer2, Service::peer, 16>, PeerProbeBody {};
struct p_pong_peer2 : packet_of<p_pong_peer2, Service::peer, 17>, PeerProbeBody {};

}  // namespace sorvan
