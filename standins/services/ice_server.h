#pragma once

#include <list>

#include "sessions/packets/ice_packets.h"
#include "standins/services/server.h"

namespace sorvan::standin {

// What an ICE server tells the users that it introduces.
struct PathPolicy {
  int mode = 0;                // p_start_stun3::kPathModeWithThreshold makes the threshold count
  uint32_t thresholdMs = 100;  // of the delay, one way
  bool disabled = false;
};

// Lists the members of each resource, the asking one included, and introduces two of them when either asks.
class IceServer : public Server {
 public:
  static constexpr uint64_t kMemberTimeoutMs = 30000;

  IceServer(event_engine& loop, std::string host);

  bool hasUser(uint32_t uid) const { return find(uid) != nullptr; }

  void setPolicy(const PathPolicy& policy) { policy_ = policy; }

  // Puts the direct path under these conditions. From the first call on, users are introduced under addresses at which
  // this server passes their packets on, as a NAT would; so make that call before they meet.
  void setDirectPath(const LinkConditions& conditions);

  // Tells the user that the other one has moved.
  void announceAddressChange(uint32_t uid);

  // Sends nothing when the user is no member.
  void sendToUser(uint32_t uid, const packet& message);

 private:
  struct Member {
    std::string resource;
    peer_info id;
    Client client;
    uint64_t lastHeard = 0;
    std::shared_ptr<DatagramSocket> mapping;  // where the others reach it while the path leads through here
  };

  uint32_t uidOf(const Client& client) const override;

  void onJoin(const p_join_ice3& join, const Client& from);
  void onPing(const p_ping_ice2& ping, const Client& from);
  void onQuit(const p_quit_ice& quit, const Client& from);
  void onStunRequest(const p_stun_request3& request, const Client& from);

  void admit(const p_join_ice3& join, const Client& from);
  void tellToStartOver(const Member& member);
  void introduce(const Member& member, Member& other, const std::string& stunId);
  ip::sockaddr_t reachableAddress(Member& member);
  void passOn(const ip::sockaddr_t& from, const ip::sockaddr_t& to, std::string_view bytes);

  void forgetSilentMembers();
  const Member* find(uint32_t uid) const;
  Member* find(const std::string& resource, uint32_t uid);
  std::vector<peer_info> membersOf(const std::string& resource) const;

  std::list<Member> members_;
  PathPolicy policy_;
  std::unique_ptr<LossyLink> directPath_;
  uint32_t introductions_ = 0;
};

}  // namespace sorvan::standin
