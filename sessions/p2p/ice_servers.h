#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sessions/packets/ice_packets.h"

namespace sorvan {

struct P2PChannel;

// This user's dealings with the ICE servers of a call: it joins them all, keeps them alive, and learns from them who
// else is in the channel.
class IceServers {
 public:
  explicit IceServers(P2PChannel& channel) : channel_(channel) {}

  // Takes the servers that `seed` picks, none of them joined. Both users have the same seed, so they meet.
  void load(uint32_t seed);
  // Asks those that are not joined.
  void join();
  // To be called every second.
  void checkTimeouts(uint64_t now);
  // Through every joined server that lists `member`.
  void sendStunRequest(const peer_info& member);
  // Tells the joined servers, and forgets the members. A server counts as joined until it times out or load() follows.
  void quit();

  // True when the members that the reply lists are to be sought.
  bool onJoinIceReply(const p_join_ice3_reply& reply, const ip::sockaddr_t& from);
  void onPongIce(const p_pong_ice2& pong, const ip::sockaddr_t& from);

  bool contains(const ip::sockaddr_t& address) const;
  bool isAnyJoined() const;
  // Of all servers together, this user included.
  size_t memberCount() const { return memberCount_; }
  bool listTooManyMembers() const { return memberCount_ > kMaxMembers; }
  // This user's address, without the port, as the latest reply gave it.
  const std::string& publicAddressText() const { return publicAddressText_; }

 private:
  static constexpr size_t kMaxMembers = 2;

  struct IceServer {
    ip::sockaddr_t address;
    uint16_t seq = 0;
    bool joined = false;
    uint64_t lastAnswer = 0;  // before the first, when it was loaded
    std::vector<peer_info> peers;
    address_info_v2 publicAddress;  // from where it saw this user
  };

  IceServer* find(const ip::sockaddr_t& address);
  void ping();
  void setMembers(IceServer& server, const std::vector<peer_info>& peers);
  void logReply(const p_join_ice3_reply& reply, const ip::sockaddr_t* stranger) const;
  void logPong(const p_pong_ice2& pong, const ip::sockaddr_t* stranger) const;
  std::map<address_info_v2, address_info_v2> buildExternalAddressMap() const;

  P2PChannel& channel_;
  std::vector<IceServer> servers_;
  size_t memberCount_ = 0;
  std::string publicAddressText_;
};

}  // namespace sorvan
