/*
 * Opens, restarts and closes the direct path, and hands what arrives on its socket to the part
 * that deals with it. The first directory result loads the ICE servers and opens the channel; a
 * timer then drives timeouts and pings. A packet enters at onUdpPacket(), where maySend() judges
 * the sender by the uri, and goes through the dispatcher to the servers, the members, the data
 * path or this class. These parts share one P2PChannel, so the order of steps in a close matters.
 */
#include "sessions/p2p/p2p_controller.h"

#include "commons/log/log.h"
#include "commons/monitor/network_type.h"
#include "commons/time/clock.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "sessions/link_listener.h"
#include "sessions/packets/kavc_event.h"

namespace sorvan {
namespace {

constexpr uint64_t kTickMs = 1000;

// `owner` is kept as a bare pointer. The owners are the controller and members declared before
// dispatcher_, so they outlive it. `from` is dereferenced unchecked, because onUdpPacket() passes
// an address with each packet.
template <class Owner, class Packet>
void bindWithSender(event_dispatcher& dispatcher, Owner* owner,
                    void (Owner::*handler)(const Packet&, const ip::sockaddr_t&)) {
  dispatcher.bind<Packet>([owner, handler](const Packet& message, const ip::sockaddr_t* from, bool /*isDatagram*/) {
    (owner->*handler)(message, *from);
  });
}

// The result is false whatever the level, so that maySend() can end a condition with it.
bool refuse(LogLevel level, int32_t linkId, const ip::sockaddr_t& from, uint16_t uri) {
  if (is_log_enabled(level)) log(level, "[ch%d] uri %u from stranger %s", linkId, uri, ip::to_string(from).c_str());
  return false;
}

}  // namespace

P2PController::P2PController(CallContext& call, LinkListener& listener, int32_t linkId)
    : channel_(call, listener, linkId) {
  CallSignals& signals = call.signals();
  signals.leaveChannel.connect(this, &P2PController::closeP2PChannel);
  signals.kavcEvent.connect(this, &P2PController::onKavcEvent);
  signals.networkChanged.connect(this, &P2PController::onNetworkChanged);
  bindHandlers();
}

uint16_t P2PController::delay() const {
  const P2PCandidate* peer = members_.peer();
  return peer != nullptr ? peer->delay : 0;
}

// Runs once, from the constructor: a close and a new open replace the socket, but leave these
// bindings in place. A handler bound without the sender relies on maySend() to have checked it.
void P2PController::bindHandlers() {
  bindWithSender(dispatcher_, this, &P2PController::onJoinIceReply);
  bindWithSender(dispatcher_, &servers_, &IceServers::onPongIce);
  dispatcher_.bind(this, &P2PController::onQuitIceReply);
  dispatcher_.bind(this, &P2PController::onPeerChangeAddr);

  dispatcher_.bind(&members_, &P2PMembers::onStartStun);
  bindWithSender(dispatcher_, &members_, &P2PMembers::onPingPeer);
  bindWithSender(dispatcher_, &members_, &P2PMembers::onPongPeer);

  dispatcher_.bind(&dataPath_, &P2PDataPath::onAudioPacket);
  dispatcher_.bind(&dataPath_, &P2PDataPath::onVideoData3);
  dispatcher_.bind(&dataPath_, &P2PDataPath::onVideoDataHigh);
  dispatcher_.bind(&dataPath_, &P2PDataPath::onBroadcastPacket3);
  dispatcher_.bind(&dataPath_, &P2PDataPath::onVendorData);
}

int P2PController::openP2PChannel() {
  if (opened_) return kOk;
  channel_.identify();
  log(LogLevel::trace, "[p2p] open p2p channel...");
  // After a failed bind openTs stays set, so a second try without a close in between does not
  // signal the open again.
  if (channel_.milestones.openTs == 0) {
    channel_.call.signals().p2pOpen.emit();
    channel_.milestones.openTs = now_ms();
  }

  const int result = channel_.bind([this](udp_server&, const ip::sockaddr_t& from, unpacker& in, uint16_t serverType,
                                          uint16_t uri) { onUdpPacket(from, in, serverType, uri); });
  if (result != kOk) return result;

  timer_ = channel_.call.context().eventEngine().create_timer([this] { onTimer(); }, kTickMs);
  opened_ = true;
  // Comes after the bind, since the servers answer to the socket that it opened.
  servers_.join();
  return kOk;
}

void P2PController::closeP2PChannel() {
  // Has to come before channel_.close(), which takes away the socket and the names that the
  // servers know this user by.
  servers_.quit();
  timer_.reset();
  opened_ = false;
  seed_ = 0;
  members_.clear();
  channel_.close();
  dataPath_.reset();
  channel_.listener.onLinkStateChanged(channel_.linkId, kErrCanceled);
}

void P2PController::startOver() {
  closeP2PChannel();
  openP2PChannel();
}

void P2PController::onKavcEvent(const KavcEventData& event) {
  // The first non-zero id holds until a close; results that come in the meantime change nothing.
  if (seed_ != 0) return;
  seed_ = event.cid;
  servers_.load(seed_);
  openP2PChannel();
}

void P2PController::onNetworkChanged(bool ipv6OnlyChanged, int32_t oldType, int32_t newType) {
  const bool hasNetwork = newType != kNetworkDisconnected && newType != kNetworkUnknown;
  // Losing the network does not by itself start over, as there would be nothing to reopen on. A
  // change of ipv6OnlyChanged does so whatever the new type is.
  if (ipv6OnlyChanged || (hasNetwork && network::is_another_kind(oldType, newType))) startOver();
}

void P2PController::onTimer() {
  // Ages are counted in tick_ms(), which also stamps lastActivity. The milestones use now_ms(),
  // and the two must not be subtracted from each other.
  const uint64_t now = tick_ms();
  servers_.checkTimeouts(now);
  members_.checkPeers(now);
}

void P2PController::onUdpPacket(const ip::sockaddr_t& from, unpacker& in, uint16_t serverType, uint16_t uri) {
  if (maySend(from, uri)) dispatcher_.dispatch(from, in, serverType, uri, /*is_datagram=*/true);
}

// Anyone can reach the socket. The handlers of the other packets are given the sender, and judge for themselves.
bool P2PController::maySend(const ip::sockaddr_t& from, uint16_t uri) const {
  // A packet whose handler is bound without the sender needs a case here, because the default lets
  // it through.
  switch (uri) {
    case PAudioData_p2p::kUri:
    case PVideoData3::kUri:
    case PVideoDataHigh::kUri:
    case PBroadcastPacket3::kUri:
    case PVendorData::kUri:
      // No warning, since a member that was given up may well go on sending.
      return members_.isConnectedAt(from) || refuse(LogLevel::debug, channel_.linkId, from, uri);
    case p_start_stun3::kUri:
    case p_peer_change_addr::kUri:
    case p_quit_ice_reply::kUri:
      return servers_.contains(from) || refuse(LogLevel::warning, channel_.linkId, from, uri);
    default: return true;
  }
}

void P2PController::onJoinIceReply(const p_join_ice3_reply& reply, const ip::sockaddr_t& from) {
  if (servers_.onJoinIceReply(reply, from)) members_.startStunToPeers(reply.peers);
}

void P2PController::onQuitIceReply(const p_quit_ice_reply& reply) {
  log(LogLevel::info, "[ch%d] quit ice '%s' '%s'", channel_.linkId, maskResource(reply.resource).c_str(),
      reply.peerId.c_str());
  timer_.reset();
}

// This replaces the socket that is delivering `notice`, which a udp_server allows.
void P2PController::onPeerChangeAddr(const p_peer_change_addr& notice) {
  if (!channel_.matchResource(notice.resource, notice.peerId, notice.uid)) return;
  log(LogLevel::info, "onPeerChangeAddr %s %s %d", maskResource(notice.resource).c_str(), notice.peerId.c_str(),
      static_cast<int>(notice.uid));
  startOver();
}

}  // namespace sorvan
