/*
 * Brings members of the channel from a mere name to a direct connection, and keeps that alive. A
 * member starts as a candidate, sought through the ICE servers. When a server introduces it, it is
 * copied to the connecting table and its addresses are pinged; the first probe accepted from it
 * moves it to the connected table. From then on pings and pongs refresh it, and pongs measure the
 * delay. checkPeers() repeats the requests and pings, and moves members that have been silent too
 * long to the dead table.
 */
#include "sessions/p2p/p2p_members.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <utility>

#include "commons/log/log.h"
#include "commons/time/clock.h"
#include "commons/time/elapsed.h"
#include "commons/util/format.h"
#include "engine/context/call_context.h"
#include "sessions/address_conversion.h"
#include "sessions/link_listener.h"
#include "sessions/p2p/ice_servers.h"
#include "sessions/p2p/p2p_channel.h"
#include "sessions/packets/ice_text.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

constexpr uint64_t kMemberTimeoutMs = 30000;

// Leaves `value` alone unless the text under `key` begins with a number.
void readDetail(const IceDetail& detail, uint32_t key, int32_t& value) {
  const auto found = detail.find(key);
  if (found == detail.end()) return;
  const std::string& text = found->second;
  // from_chars skips neither blanks nor a plus sign: "12x" gives 12, while " 12" leaves `value`
  // alone. So does a number too large for int32_t.
  std::from_chars(text.data(), text.data() + text.size(), value);
}

template <class Probe>
Probe makeProbe(const P2PChannel& channel, const std::string& toId, uint32_t toUid, uint64_t ts) {
  Probe probe;
  probe.resource = channel.resource;
  probe.fromId = channel.peerId;
  probe.toId = toId;
  probe.fromUid = channel.call.uid();
  probe.toUid = toUid;
  probe.ts = ts;
  return probe;
}

// Half the round trip, and never 0, which means "not measured".
uint16_t delayOf(uint64_t roundTripMs) {
  // A round trip of 0 gives 1, and one of 80 gives 41. The limit has to be applied before the
  // cast: 131070 / 2 + 1 is 65536, which would wrap to 0.
  return static_cast<uint16_t>(std::min<uint64_t>(roundTripMs / 2 + 1, UINT16_MAX));
}

std::string probeText(const PeerProbeBody& probe) {
  return format("%" PRIu64 " from '%s' %u to '%s' %u", probe.ts, probe.fromId.c_str(), probe.fromUid,
                probe.toId.c_str(), probe.toUid);
}

std::string tableText(const std::map<uint32_t, P2PCandidate>& table) {
  std::string text;
  for (const auto& [uid, member] : table) {
    if (!text.empty()) text += ' ';
    text += std::to_string(uid) + ':' + member.toString();
  }
  return text;
}

}  // namespace

void P2PMembers::startStunToPeers(const std::vector<peer_info>& members) {
  // Each list replaces the one before, and the time of a candidate starts afresh with it. Members
  // that are connecting or connected have their own records and are not touched.
  candidates_.clear();
  for (const peer_info& member : members) {
    servers_.sendStunRequest(member);
    candidates_[member.uid] = {.peerId = member.peerId, .uid = member.uid, .lastActivity = tick_ms()};
  }
}

void P2PMembers::checkPeers(uint64_t now) {
  // While too many are listed, nobody is pinged and nobody expires, but ages go on growing. Once
  // the count drops, a member unheard for too long goes at the next check.
  if (servers_.listTooManyMembers()) return;

  expire(candidates_, now);
  // Expiry comes first in each table, so that no request or ping is spent on a member just given
  // up.
  for (const auto& [uid, member] : candidates_) servers_.sendStunRequest({member.peerId, uid});

  // Expiry is reported for this table alone: these members were introduced, but no probe from them
  // was accepted in time.
  for (const P2PCandidate& member : expire(connecting_, now)) reportStunStat(StunResult::expired, member);
  for (const auto& [uid, member] : connecting_) pingPeer(member);

  expire(connected_, now);
  for (const auto& [uid, member] : connected_) pingPeer(member);

  if (is_log_enabled(LogLevel::debug)) logTables();
}

void P2PMembers::clear() {
  terms_ = {};
  for (Table* table : {&candidates_, &connecting_, &connected_, &dead_}) table->clear();
}

void P2PMembers::onStartStun(const p_start_stun3& start) {
  if (is_log_enabled(LogLevel::trace)) {
    log(LogLevel::trace, "[ch%d] start stun '%s' '%s' to peer '%s' %s id length %zu rtt %u, elapsed %d",
        channel_.linkId, maskResource(start.resource).c_str(), start.fromId.c_str(), start.toId.c_str(),
        joinAddresses(start.toAddresses, " ").c_str(), start.stunId.size(), start.rtt,
        ms_since(channel_.call.joinTime()));
  }
  // In a start message `from` is this user and `to` the member to be reached. In a probe that
  // comes in it is the other way round, so acceptProbe() matches the `to` fields.
  if (!channel_.matchResource(start.resource, start.fromId, start.fromUid)) return;

  terms_.rttThreshold = static_cast<uint16_t>(start.rtt);
  // A key that is missing keeps the value of an earlier start message, until clear() restores the
  // defaults.
  readDetail(start.detail, p_start_stun3::kPathModeKey, terms_.pathMode);
  readDetail(start.detail, p_start_stun3::kDisabledKey, terms_.disabled);

  if (P2PMilestones& times = channel_.milestones; times.startStunTs == 0) {
    channel_.call.signals().p2pStartStun.emit(start.fromUid, times.openTs, times.joinIceTs);
    times.startStunTs = now_ms();
  }
  // The first ping goes out at once instead of waiting for the next check.
  pingPeer(startConnecting(start));
}

// However often a member is introduced, its time runs from when it was first sought.
P2PCandidate& P2PMembers::startConnecting(const p_start_stun3& start) {
  P2PCandidate& member = connecting_[start.toUid];
  if (const auto candidate = candidates_.find(start.toUid); candidate != candidates_.end()) {
    // This copies, so the member also stays a candidate, and the servers go on being asked for it
    // until a probe from it arrives or its time is up.
    member = candidate->second;
  } else {
    member.peerId = start.toId;
    member.uid = start.toUid;
  }
  member.addresses = start.toAddresses;
  member.stunId = start.stunId;
  // Zero means a record made just now for a member that was not a candidate. A repeated
  // introduction finds the earlier time and keeps it.
  if (member.lastActivity == 0) member.lastActivity = tick_ms();
  return member;
}

void P2PMembers::pingPeer(const P2PCandidate& member) {
  // One ping and one time stamp serve all the addresses, so a pong gives the right round trip
  // whichever address it answers for.
  const auto ping = makeProbe<p_ping_peer2>(channel_, member.peerId, member.uid, tick_ms());
  for (const address_info_v2& address : member.addresses) {
    if (is_log_enabled(LogLevel::trace)) {
      log(LogLevel::trace, "[ch%d] pingpeer %" PRIu64 " peer: '%s' '%s' %u => '%s' %u %s", channel_.linkId, ping.ts,
          maskResource(ping.resource).c_str(), ping.fromId.c_str(), ping.fromUid, ping.toId.c_str(), ping.toUid,
          address.to_string().c_str());
    }
    channel_.socket.send_message(toDestination(address), ping);
  }
  // The observed address may be missing from the announced ones, for instance when a NAT has
  // assigned another port. If it is among them, it gets the ping twice.
  if (member.state == P2PCandidate::State::connected) channel_.socket.send_message(member.observedAddress, ping);
}

void P2PMembers::onPingPeer(const p_ping_peer2& ping, const ip::sockaddr_t& from) {
  // A ping is enough to connect an introduced member, but it gives no delay; that takes a pong to
  // a ping of our own.
  if (acceptProbe("ping2", ping, from) == nullptr) return;
  if (is_log_enabled(LogLevel::debug)) log(LogLevel::debug, "onpingpeer from %s", ip::to_string(from).c_str());
  // Sends the ping's own time stamp back, so the sender compares two readings of its own clock and
  // the two clocks need not agree.
  channel_.socket.send_message(from, makeProbe<p_pong_peer2>(channel_, ping.fromId, ping.fromUid, ping.ts));
  noteFirstExchange(channel_.call.uid(), from);
}

void P2PMembers::onPongPeer(const p_pong_peer2& pong, const ip::sockaddr_t& from) {
  P2PCandidate* member = acceptProbe("pong", pong, from);
  if (member == nullptr) return;
  const uint64_t now = tick_ms();
  // The subtraction below is unsigned, and a stamp from the future would wrap to a huge round
  // trip. The pong has by now counted as activity in acceptProbe(); just its delay is ignored.
  if (pong.ts > now) {
    log(LogLevel::warning, "[ch%d] pong %s, ts error, now %" PRIu64, channel_.linkId, probeText(pong).c_str(), now);
    return;
  }
  // A ping stamped 5000 whose pong arrives at 5080 adds a sample of 41.
  member->addDelaySample(delayOf(now - pong.ts));
  log(LogLevel::trace, "updated delay %u threshold %u on pong %" PRIu64 " now %" PRIu64, member->delay,
      terms_.rttThreshold, pong.ts, now);
  noteFirstExchange(pong.fromUid, from);
}

// Members that are still connecting do not count, so their media is refused until a first probe
// has been accepted.
bool P2PMembers::isConnectedAt(const ip::sockaddr_t& address) const {
  return std::ranges::any_of(connected_, [&](const auto& entry) { return entry.second.hasAddress(address); });
}

// Common gate for pings and pongs. It returns the connected member that sent the probe, or null if
// the probe is meant for another user or its sender is not connected at that address. The pointer
// leads into connected_, so it must not be kept beyond the handler.
P2PCandidate* P2PMembers::acceptProbe(const char* kind, const PeerProbeBody& probe, const ip::sockaddr_t& from) {
  if (!channel_.matchResource(probe.resource, probe.toId, probe.toUid)) return nullptr;
  log(LogLevel::trace, "peers size %zu, connected peers size %zu", servers_.memberCount(), connected_.size());
  // Has to come before the lookup below, which then finds the member in connected_. Its first
  // probe passes the address check from wherever it came, because that address is recorded as the
  // observed one.
  if (auto entry = connecting_.extract(probe.fromUid)) onPeerConnected(std::move(entry), from);
  candidates_.erase(probe.fromUid);

  const auto found = connected_.find(probe.fromUid);
  // Media is refused from any other address. Probes from there would keep alive, at both ends, a path that is useless.
  if (found == connected_.end() || !found->second.hasAddress(from)) {
    log(LogLevel::warning, "[ch%d] %s %s, peer not found", channel_.linkId, kind, probeText(probe).c_str());
    return nullptr;
  }
  found->second.lastActivity = tick_ms();
  return &found->second;
}

void P2PMembers::onPeerConnected(Table::node_type entry, const ip::sockaddr_t& from) {
  reportStunStat(StunResult::connected, entry.mapped());
  // A member introduced again while connected is overwritten here, so its delay is measured anew.
  P2PCandidate& member = connected_[entry.key()] = std::move(entry.mapped());
  member.state = P2PCandidate::State::connected;
  member.observedAddress = from;
  log(LogLevel::trace, "[ch%d] '%s' '%s' %u connected to peer '%s' %u address %s", channel_.linkId,
      maskResource(channel_.resource).c_str(), channel_.peerId.c_str(), channel_.call.uid(), member.peerId.c_str(),
      member.uid, ip::to_string(from).c_str());
  channel_.listener.onLinkStateChanged(channel_.linkId, kOk);
  channel_.listener.onLinkJoined(channel_.linkId);
}

void P2PMembers::noteFirstExchange(uint32_t uid, const ip::sockaddr_t& from) {
  P2PMilestones& times = channel_.milestones;
  // Whichever comes first, an answered ping or an accepted pong, is signalled; later ones are not,
  // until a close clears the milestones.
  if (times.succStunTs != 0) return;
  channel_.call.signals().p2pStunSucceeded.emit(uid, times.openTs, times.joinIceTs, times.startStunTs,
                                                ip::to_string(from));
  times.succStunTs = now_ms();
}

std::vector<P2PCandidate> P2PMembers::expire(Table& table, uint64_t now) {
  std::vector<P2PCandidate> expired;
  for (const auto& [uid, member] : table) {
    // A member last active at 1000 is kept at 31000 and goes at 31001. The subtraction is
    // unsigned, so `now` must not be earlier than the stamps.
    if (now - member.lastActivity > kMemberTimeoutMs) expired.push_back(member);
  }
  // Done in a second pass, since extracting inside the first loop would invalidate its iterator.
  // The key in each table equals the member's uid, which makes the extraction find it. If dead_
  // already has that uid, the older record stays and this one is dropped.
  for (const P2PCandidate& member : expired) dead_.insert(table.extract(member.uid));
  return expired;
}

void P2PMembers::reportStunStat(StunResult result, const P2PCandidate& member) {
  channel_.call.signals().p2pStunStat.emit(static_cast<uint16_t>(result), member.stunId, channel_.resource,
                                           channel_.peerId, member.peerId, servers_.publicAddressText(),
                                           ip::address_to_string(member.observedAddress));
}

void P2PMembers::logTables() const {
  // Keeps an idle channel from writing an empty line at each check.
  if (candidates_.empty() && connecting_.empty() && connected_.empty() && dead_.empty()) return;
  log(LogLevel::debug, "[ch%d] candidates '%s' connecting '%s' connected '%s' dead '%s'", channel_.linkId,
      tableText(candidates_).c_str(), tableText(connecting_).c_str(), tableText(connected_).c_str(),
      tableText(dead_).c_str());
}

}  // namespace sorvan
