#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "sessions/p2p/p2p_candidate.h"
#include "sessions/packets/ice_packets.h"

namespace sorvan {

class IceServers;
struct P2PChannel;

// On what terms the ICE servers allow the direct path, as their latest introduction had it.
struct PathTerms {
  bool allow(uint16_t delayMs) const {
    return disabled != p_start_stun3::kDisabled &&
           (pathMode != p_start_stun3::kPathModeWithThreshold || delayMs <= rttThreshold);
  }

  int32_t pathMode = 0;
  int32_t disabled = 0;
  uint16_t rttThreshold = 0;
};

// Reaches the members that the ICE servers list. Each is a candidate until a server introduces it, is then pinged, and
// is connected from the first ping or pong that it sends. One that gets no further for 30 s, or is silent for as long,
// is given up until it is listed in a join reply or introduced again.
class P2PMembers {
 public:
  P2PMembers(P2PChannel& channel, IceServers& servers) : channel_(channel), servers_(servers) {}

  // Makes these the candidates, and asks to be introduced to each.
  void startStunToPeers(const std::vector<peer_info>& members);
  // To be called every second.
  void checkPeers(uint64_t now);
  void clear();

  void onStartStun(const p_start_stun3& start);
  // The first of these connects a member from whatever address it comes, since a NAT decides that one. Later ones
  // count only from where the member connected or was announced.
  void onPingPeer(const p_ping_peer2& ping, const ip::sockaddr_t& from);
  void onPongPeer(const p_pong_peer2& pong, const ip::sockaddr_t& from);

  // Null unless exactly one member is connected.
  const P2PCandidate* peer() const { return connected_.size() == 1 ? &connected_.begin()->second : nullptr; }
  bool isConnectedAt(const ip::sockaddr_t& address) const;
  const PathTerms& terms() const { return terms_; }

 private:
  using Table = std::map<uint32_t /*uid*/, P2PCandidate>;

  // How an attempt to reach a member ended, as the report has it.
  enum class StunResult : uint16_t { connected = 20, expired = 21 };

  P2PCandidate& startConnecting(const p_start_stun3& start);
  void pingPeer(const P2PCandidate& member);
  // The connected member that sent it; null when the probe is not for this user or comes from no such member.
  P2PCandidate* acceptProbe(const char* kind, const PeerProbeBody& probe, const ip::sockaddr_t& from);
  void onPeerConnected(Table::node_type entry, const ip::sockaddr_t& from);
  void noteFirstExchange(uint32_t uid, const ip::sockaddr_t& from);
  // Gives up those of `table` that have had their time, and returns them.
  std::vector<P2PCandidate> expire(Table& table, uint64_t now);
  void reportStunStat(StunResult result, const P2PCandidate& member);
  void logTables() const;

  P2PChannel& channel_;
  IceServers& servers_;
  PathTerms terms_;
  // A member may be in several at once.
  Table candidates_;
  Table connecting_;
  Table connected_;
  Table dead_;  // for the log alone
};

}  // namespace sorvan
