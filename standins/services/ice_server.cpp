#include "standins/services/ice_server.h"

#include "commons/time/clock.h"
#include "sessions/address_conversion.h"

namespace sorvan::standin {
namespace {

// An answer that begins by naming the member who asked.
template <class Answer>
Answer answerTo(const auto& request) {
  Answer answer;
  answer.resource = request.resource;
  answer.peerId = request.peerId;
  answer.uid = request.uid;
  return answer;
}

}  // namespace

IceServer::IceServer(event_engine& loop, std::string host) : Server(loop, std::move(host)) {
  on(&IceServer::onJoin);
  on(&IceServer::onPing);
  on(&IceServer::onQuit);
  on(&IceServer::onStunRequest);
  for (uint16_t offset = 0; offset < kIcePortCount; ++offset) listen(Transport::udp, kFirstIcePort + offset);
}

void IceServer::setDirectPath(const LinkConditions& conditions) {
  if (!directPath_) directPath_ = std::make_unique<LossyLink>(loop());
  directPath_->setConditions(conditions);
}

void IceServer::announceAddressChange(uint32_t uid) {
  if (const Member* member = find(uid)) tellToStartOver(*member);
}

void IceServer::sendToUser(uint32_t uid, const packet& message) {
  if (const Member* member = find(uid)) send(member->client, message);
}

uint32_t IceServer::uidOf(const Client& client) const {
  for (const Member& member : members_) {
    if (member.client == client) return member.id.uid;
  }
  return kEveryone;
}

void IceServer::onJoin(const p_join_ice3& join, const Client& from) {
  forgetSilentMembers();
  auto reply = answerTo<p_join_ice3_reply>(join);
  reply.code = refusal();
  reply.publicAddress = toAddressInfo(from.address);
  if (reply.code == 0) {
    admit(join, from);
    reply.peers = membersOf(join.resource);
  }
  send(from, reply);
}

void IceServer::onPing(const p_ping_ice2& ping, const Client& from) {
  forgetSilentMembers();
  Member* member = find(ping.resource, ping.uid);
  if (member == nullptr || member->client != from) return;
  member->lastHeard = tick_ms();
  auto pong = answerTo<p_pong_ice2>(ping);
  pong.seq = ping.seq;
  pong.peers = membersOf(ping.resource);
  send(from, pong);
}

void IceServer::onQuit(const p_quit_ice& quit, const Client& from) {
  std::erase_if(members_, [&](const Member& member) { return member.client == from && member.id.uid == quit.uid; });
  send(from, answerTo<p_quit_ice_reply>(quit));
}

// A client asks about every member that it was told of, itself too.
void IceServer::onStunRequest(const p_stun_request3& request, const Client& from) {
  Member* asking = find(request.resource, request.fromUid);
  Member* wanted = find(request.resource, request.toUid);
  if (asking == nullptr || asking->client != from || wanted == nullptr || wanted == asking) return;
  const std::string stunId = "stun-" + std::to_string(++introductions_);
  introduce(*asking, *wanted, stunId);
  introduce(*wanted, *asking, stunId);
}

void IceServer::admit(const p_join_ice3& join, const Client& from) {
  Member* known = find(join.resource, join.uid);
  if (known != nullptr && known->client == from) {
    known->lastHeard = tick_ms();
    return;
  }
  if (known != nullptr) {
    std::erase_if(members_, [known](const Member& member) { return &member == known; });
    for (const Member& other : members_) {
      if (other.resource == join.resource) tellToStartOver(other);
    }
  }
  members_.push_back({join.resource, {join.peerId, join.uid}, from, tick_ms()});
}

void IceServer::tellToStartOver(const Member& member) {
  p_peer_change_addr notice;
  notice.resource = member.resource;
  notice.peerId = member.id.peerId;
  notice.uid = member.id.uid;
  send(member.client, notice);
}

// The local addresses of a join are never passed on: they could lead a client off loopback.
void IceServer::introduce(const Member& member, Member& other, const std::string& stunId) {
  p_start_stun3 start;
  start.resource = member.resource;
  start.fromId = member.id.peerId;
  start.stunId = stunId;
  start.toId = other.id.peerId;
  start.toAddresses = {toAddressInfo(reachableAddress(other))};
  start.fromUid = member.id.uid;
  start.toUid = other.id.uid;
  start.rtt = policy_.thresholdMs;
  start.detail = {{p_start_stun3::kPathModeKey, std::to_string(policy_.mode)},
                  {p_start_stun3::kDisabledKey, std::to_string(policy_.disabled ? p_start_stun3::kDisabled : 0)}};
  send(member.client, start);
}

ip::sockaddr_t IceServer::reachableAddress(Member& member) {
  if (!directPath_) return member.client.address;
  if (!member.mapping) {
    member.mapping = std::make_shared<DatagramSocket>(
        loop(), ip::to_address(host(), 0),
        [this, to = member.client.address](const ip::sockaddr_t& from, std::string_view bytes) {
          passOn(from, to, bytes);
        });
  }
  return member.mapping->address();
}

// Out of the sender's own mapping, so that it has the address under which it was introduced.
void IceServer::passOn(const ip::sockaddr_t& from, const ip::sockaddr_t& to, std::string_view bytes) {
  for (const Member& sender : members_) {
    if (sender.client.address != from || !sender.mapping) continue;
    directPath_->carry([mapping = std::weak_ptr(sender.mapping), to, copy = std::string(bytes)] {
      if (const auto socket = mapping.lock()) socket->send(to, copy);
    });
  }
}

void IceServer::forgetSilentMembers() {
  std::erase_if(members_, [](const Member& member) { return tick_ms() - member.lastHeard > kMemberTimeoutMs; });
}

const IceServer::Member* IceServer::find(uint32_t uid) const {
  for (const Member& member : members_) {
    if (member.id.uid == uid) return &member;
  }
  return nullptr;
}

IceServer::Member* IceServer::find(const std::string& resource, uint32_t uid) {
  for (Member& member : members_) {
    if (member.resource == resource && member.id.uid == uid) return &member;
  }
  return nullptr;
}

std::vector<peer_info> IceServer::membersOf(const std::string& resource) const {
  std::vector<peer_info> peers;
  for (const Member& member : members_) {
    if (member.resource == resource) peers.push_back(member.id);
  }
  return peers;
}

}  // namespace sorvan::standin
