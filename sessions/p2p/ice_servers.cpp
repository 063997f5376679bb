/*
 * Keeps this member registered with a set of ICE servers over the channel's socket and tracks who
 * else they list. load() picks the servers from a seed, and checkTimeouts(), driven from outside
 * with the current tick, joins those that have not accepted yet and pings the rest. Answers come
 * in through onJoinIceReply() and onPongIce(), which refresh `lastAnswer`. A server silent for 30
 * seconds loses `joined` and is asked to join again in a later round.
 */
#include "sessions/p2p/ice_servers.h"

#include <algorithm>
#include <cinttypes>
#include <set>

#include "commons/log/log.h"
#include "commons/time/clock.h"
#include "commons/time/elapsed.h"
#include "commons/util/split.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "sessions/address_conversion.h"
#include "sessions/link_listener.h"
#include "sessions/p2p/p2p_channel.h"
#include "sessions/packets/ice_text.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

constexpr uint32_t kConfiguredLists = 100;  // "ice1" to "ice100"
constexpr uint64_t kCheckPeriodSeconds = 5;
constexpr uint64_t kServerTimeoutMs = 30000;

std::vector<std::string> hostsFor(uint32_t seed, const CallContext& call) {
  // Seed 250 gives "ice51", and 99 gives "ice100". The list under that name goes before the one in
  // the settings, which serves when the first is empty.
  const std::string key = "ice" + std::to_string(seed % kConfiguredLists + 1);
  log(LogLevel::info, "ice :%s", key.c_str());
  std::vector<std::string> hosts;
  split(call.parameters().connection.iceList2.value().getStringValue(key.c_str(), ""), ',', hosts);
  return hosts.empty() ? call.context().settings().iceAddresses : hosts;
}

template <class Packet>
Packet fromThisMember(const P2PChannel& channel) {
  Packet message;
  message.resource = channel.resource;
  message.peerId = channel.peerId;
  message.uid = channel.call.uid();
  return message;
}

// The log names the sender of an answer only when that is none of the servers, and warns then.
LogLevel levelFor(const ip::sockaddr_t* stranger) { return stranger != nullptr ? LogLevel::warning : LogLevel::trace; }
std::string textOf(const ip::sockaddr_t* stranger) { return stranger != nullptr ? ip::to_string(*stranger) + ' ' : ""; }

}  // namespace

void IceServers::load(uint32_t seed) {
  const auto port = static_cast<uint16_t>(kFirstIcePort + seed % kIcePortCount);
  servers_.clear();
  for (const std::string& host : hostsFor(seed, channel_.call)) {
    // The current tick as `lastAnswer` gives a new server the full 30 seconds before it counts as
    // silent.
    servers_.push_back({.address = toDestination(host, port), .lastAnswer = tick_ms()});
  }
}

void IceServers::join() {
  if (channel_.call.uid() == 0) return;
  auto request = fromThisMember<p_join_ice3>(channel_);
  request.vendorKey = channel_.call.context().vendorKey();
  request.localAddresses = channel_.localAddresses;
  for (const IceServer& server : servers_) {
    if (server.joined) continue;
    channel_.socket.send_message(server.address, request);
    if (!is_log_enabled(LogLevel::trace)) continue;
    const std::string serverText = ip::to_string(server.address);
    log(LogLevel::trace, "[ch%d] join ice %s '%s' '%s' with local addresses %s to %s", channel_.linkId,
        serverText.c_str(), maskResource(request.resource).c_str(), request.peerId.c_str(),
        joinAddresses(request.localAddresses, ";").c_str(), serverText.c_str());
  }
}

void IceServers::checkTimeouts(uint64_t now) {
  // Acts in one second out of five: at tick 25300 it goes on, since 25 % 5 is 0, and at 26300 it
  // returns. It expects about one call a second, as two calls within second 25 would both send.
  if (now / kMsPerSecond % kCheckPeriodSeconds != 0) return;
  join();
  ping();
  for (IceServer& server : servers_) {
    // `now` must be on the clock of tick_ms() and not behind `lastAnswer`, since the unsigned
    // difference would wrap to a huge value. A server that stays silent is reported again in each
    // round.
    if (now - server.lastAnswer < kServerTimeoutMs) continue;
    server.joined = false;
    // Called within the loop over `servers_`, so the handler must not bring about a load().
    channel_.listener.onLinkStateChanged(channel_.linkId, kErrOpenChannelTimedOut);
    log(LogLevel::info, "[ch%d] %s ice connection timeout %" PRIu64 " now %" PRIu64, channel_.linkId,
        ip::to_string(server.address).c_str(), server.lastAnswer, now);
  }
}

void IceServers::ping() {
  if (channel_.call.uid() == 0) return;
  auto request = fromThisMember<p_ping_ice2>(channel_);
  for (IceServer& server : servers_) {
    if (!server.joined) continue;
    // Each server has its own count. onPongIce() only logs the number that comes back.
    request.seq = ++server.seq;
    channel_.socket.send_message(server.address, request);
    if (!is_log_enabled(LogLevel::debug)) continue;
    log(LogLevel::debug, "[ch%d] ping ice %s '%s' '%s' seq %u", channel_.linkId, ip::to_string(server.address).c_str(),
        maskResource(request.resource).c_str(), request.peerId.c_str(), request.seq);
  }
}

void IceServers::sendStunRequest(const peer_info& member) {
  p_stun_request3 request;
  request.resource = channel_.resource;
  request.fromId = channel_.peerId;
  request.toId = member.peerId;
  request.fromUid = channel_.call.uid();
  request.toUid = member.uid;
  for (const IceServer& server : servers_) {
    // Only a server that lists the member is asked; if no joined server does, nothing goes out.
    if (server.joined && std::ranges::find(server.peers, member) != server.peers.end()) {
      channel_.socket.send_message(server.address, request);
    }
  }
}

void IceServers::quit() {
  const auto request = fromThisMember<p_quit_ice>(channel_);
  for (const IceServer& server : servers_) {
    if (!server.joined) continue;
    channel_.socket.send_message(server.address, request);
    log(LogLevel::info, "[ch%d] quit ice %s '%s' '%s'", channel_.linkId, ip::to_string(server.address).c_str(),
        maskResource(request.resource).c_str(), request.peerId.c_str());
  }
  memberCount_ = 0;
  publicAddressText_.clear();
}

bool IceServers::onJoinIceReply(const p_join_ice3_reply& reply, const ip::sockaddr_t& from) {
  IceServer* server = find(from);
  logReply(reply, server == nullptr ? &from : nullptr);
  if (server == nullptr) return false;
  if (reply.code != 0) {
    log(LogLevel::warning, "[ch%d] joining ice server reply error: %d", channel_.linkId, static_cast<int>(reply.code));
    return false;
  }
  if (!channel_.matchResource(reply.resource, reply.peerId, channel_.call.uid())) return false;

  // Only a reply that makes the server joined sets the members. A repeated one could be older than
  // the list that a pong has brought since.
  if (!server->joined) setMembers(*server, reply.peers);
  server->joined = true;
  server->lastAnswer = tick_ms();
  server->publicAddress = reply.publicAddress;
  publicAddressText_ = ip::address_to_string(reply.publicAddress.to_address());
  // The server counts as joined by now even when this refuses, but no milestone is set and no
  // signal goes out.
  if (listTooManyMembers()) return false;

  P2PMilestones& times = channel_.milestones;
  // Zero means not yet set, so the time of the first accepted reply stays, while later ones still
  // emit the signal.
  if (times.joinIceTs == 0) times.joinIceTs = now_ms();
  channel_.call.signals().p2pJoinIce.emit(reply.uid, times.openTs, buildExternalAddressMap(), channel_.localAddresses);
  return true;
}

void IceServers::onPongIce(const p_pong_ice2& pong, const ip::sockaddr_t& from) {
  IceServer* server = find(from);
  logPong(pong, server == nullptr ? &from : nullptr);
  if (server == nullptr) return;
  // `joined` is left alone: a server that timed out gets it back from a join reply, not from a
  // late pong.
  server->lastAnswer = tick_ms();
  setMembers(*server, pong.peers);
}

bool IceServers::contains(const ip::sockaddr_t& address) const {
  return std::ranges::find(servers_, address, &IceServer::address) != servers_.end();
}

bool IceServers::isAnyJoined() const { return std::ranges::any_of(servers_, &IceServer::joined); }

IceServers::IceServer* IceServers::find(const ip::sockaddr_t& address) {
  const auto found = std::ranges::find(servers_, address, &IceServer::address);
  return found == servers_.end() ? nullptr : &*found;
}

void IceServers::setMembers(IceServer& server, const std::vector<peer_info>& peers) {
  // Stored before counting, as `server` is one of those that the loop reads. A user listed by two
  // servers counts once: uids {5, 7} and {7, 9} make 3.
  server.peers = peers;
  std::set<uint32_t> uids;
  for (const IceServer& each : servers_) {
    for (const peer_info& member : each.peers) uids.insert(member.uid);
  }
  memberCount_ = uids.size();
}

void IceServers::logReply(const p_join_ice3_reply& reply, const ip::sockaddr_t* stranger) const {
  if (!is_log_enabled(levelFor(stranger))) return;
  log(levelFor(stranger), "[ch%d] join ice3 %s'%s' '%s' reply code %u peers %zu public address %s, elapsed %d",
      channel_.linkId, textOf(stranger).c_str(), maskResource(reply.resource).c_str(), reply.peerId.c_str(), reply.code,
      reply.peers.size(), reply.publicAddress.to_string().c_str(), ms_since(channel_.call.joinTime()));
}

void IceServers::logPong(const p_pong_ice2& pong, const ip::sockaddr_t* stranger) const {
  if (!is_log_enabled(levelFor(stranger))) return;
  log(levelFor(stranger), "[ch%d] pong ice %s'%s' '%s' seq %u '%s'", channel_.linkId, textOf(stranger).c_str(),
      maskResource(pong.resource).c_str(), pong.peerId.c_str(), pong.seq, joinPeers(pong.peers, ",").c_str());
}

std::map<address_info_v2, address_info_v2> IceServers::buildExternalAddressMap() const {
  std::map<address_info_v2, address_info_v2> seenBy;
  for (const IceServer& server : servers_) {
    // A server that has yet to accept a first join has reported no public address and is skipped.
    if (!ip::is_ip_address(server.publicAddress.ip)) continue;
    seenBy[toAddressInfo(server.address)] = server.publicAddress;
  }
  return seenBy;
}

}  // namespace sorvan
