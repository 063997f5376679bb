/*
 * Keeps the table of remote users and leads each received packet to its sender's Peer. The four
 * filters go through admit(), which creates a Peer at a user's first packet, and then let that
 * Peer judge the packet. Signals, mute requests and peer state messages change the flags in a
 * Peer's state. What must outlast a Peer, or comes before it, waits in remembered_ until admit()
 * takes it back. A timer, started on joining, does the housekeeping, removes silent users and
 * publishes statistics.
 */
#include "media/call/peer_manager.h"

#include "commons/log/log.h"
#include "commons/time/elapsed.h"
#include "commons/util/c_string.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "media/bridge/media_engine.h"
#include "media/packets/control_packets.h"
#include "media/packets/video_billing.h"
#include "sorvan/event_records.h"

namespace sorvan {
namespace {

// Silence is checked at this pace too, so a user goes offline up to about two seconds after the
// limit has passed.
constexpr uint64_t kHouseKeepingPeriodMs = 2000;

}  // namespace

PeerManager::PeerManager(CallContext& context) : context_(context) {
  context.signals().linkJoined.connect(this, &PeerManager::onJoined);
  context.signals().requestVideoStream.connect(this, &PeerManager::onSwitchVideoStream);
  muteAudioSink_ = context.parameters().audio.mutePeer.setSink(
      [this](const JsonWrapper& request) { onMutePeer(request, PeerFlag::audioMutedHere, "audio"); });
  muteVideoSink_ = context.parameters().video.mutePeer.setSink(
      [this](const JsonWrapper& request) { onMutePeer(request, PeerFlag::videoMutedHere, "video"); });
}

int PeerManager::filter(audio_packet_t& packet) {
  Peer* peer = admit(packet);
  return peer != nullptr ? peer->filter(packet) : kConsumePacket;
}

int PeerManager::filter(video_packet_t& packet) {
  Peer* peer = admit(packet);
  if (peer == nullptr) return kConsumePacket;
  // The first video packet is itself proof that the user's video is on, so it is announced here
  // without waiting for a state message.
  if (!peer->state().has(PeerFlag::videoOn)) {
    announce(packet.uid, PeerFlag::videoOn, true, context_.signals().userEnableVideo);
  }
  // Set before the Peer judges the packet, so video that it consumes, such as that of a user muted
  // here, counts as received too.
  lastVideoReceive_ = packet.recv_ts;
  return peer->filter(packet);
}

int PeerManager::filterBroadcast(broadcast_packet_t& packet) {
  Peer* peer = admit(packet);
  return peer != nullptr ? peer->filterBroadcast(packet) : kConsumePacket;
}

int PeerManager::filterVendor(broadcast_packet_t& packet) {
  Peer* peer = admit(packet);
  return peer != nullptr ? peer->filterVendor(packet) : kConsumePacket;
}

Peer* PeerManager::admit(const media_packet_t& packet) {
  const uint32_t uid = packet.uid;
  // Uid 0 marks a local packet. It has no Peer, so the filters consume it.
  if (uid == 0) return nullptr;
  if (Peer* known = find(uid)) return known;

  VideoStream::Listener& listener = *this;
  Peer& peer = peers_.try_emplace(uid, context_, uid, listener, payloadsSealed_).first->second;
  // Restored before the packet is judged, so a mute requested ahead of the user's arrival already
  // holds for the first packet. extract() also empties the entry, which leaves the state in one
  // place.
  if (const auto remembered = remembered_.extract(uid)) peer.state() = remembered.mapped();
  // The Peer is in the table by now, so a handler that looks the user up finds him.
  context_.signals().userJoined.emit(uid, ms_since(context_.joinTime()));
  return &peer;
}

Peer* PeerManager::find(uint32_t uid) {
  const auto found = peers_.find(uid);
  return found != peers_.end() ? &found->second : nullptr;
}

const Peer* PeerManager::findPeer(uint32_t uid) const {
  const auto found = peers_.find(uid);
  return found != peers_.end() ? &found->second : nullptr;
}

bool PeerManager::setPeerAudioMuted(uint32_t uid, bool muted) {
  return announce(uid, PeerFlag::audioMuted, muted, context_.signals().userMuteAudio);
}

bool PeerManager::setPeerVideoMuted(uint32_t uid, bool muted) {
  return announce(uid, PeerFlag::videoMuted, muted, context_.signals().userMuteVideo);
}

// The flags are a whole state, not a change: a bit that is absent switches its property off. For a
// user without a Peer nothing is stored.
void PeerManager::setPeerState(uint32_t uid, uint32_t flags) {
  setPeerAudioMuted(uid, (flags & PPeerState::kAudioMuted) != 0);
  announce(uid, PeerFlag::videoOn, (flags & PPeerState::kVideoEnabled) != 0, context_.signals().userEnableVideo);
  if (context_.parameters().video.enabled.value()) setPeerVideoMuted(uid, (flags & PPeerState::kVideoMuted) != 0);
}

bool PeerManager::announce(uint32_t uid, PeerFlag flag, bool value, sigslot::signal<uint32_t, bool>& signal) {
  Peer* peer = find(uid);
  if (peer == nullptr) return false;
  // The flag is stored under every channel profile, but the signal goes out only on a change and
  // in the free profile. The result tells whether the user is known, not whether anything changed.
  const bool changed = peer->state().set(flag, value);
  if (changed && context_.parameters().session.channelProfile.value() == kChannelProfileFree) signal.emit(uid, value);
  return true;
}

void PeerManager::touchPeer(uint32_t uid) {
  if (Peer* peer = find(uid)) peer->touch(tick_ms());
}

void PeerManager::removePeer(uint32_t uid) { onPeerRemoved(uid, kOfflineQuit); }

void PeerManager::onPeerRemoved(uint32_t uid, int32_t reason) {
  // Taken out before the signal, so handlers no longer find the user, while the node keeps the
  // Peer alive until this method returns. A second removal finds nothing and is not announced.
  const auto removed = peers_.extract(uid);
  if (!removed) return;
  // Those of whom there is nothing to remember cost nothing, however many pass through.
  if (const PeerState& state = removed.mapped().state(); state != PeerState{}) remembered_[uid] = state;
  context_.signals().userOffline.emit(uid, reason);
}

bool PeerManager::trackPacketSequence(const audio_packet_t& packet, uint16_t lastSeq, std::set<uint16_t>& missing) {
  if (!context_.parameters().connection.resend.value()) return false;
  const Peer* peer = findPeer(packet.uid);
  if (peer == nullptr) return false;
  // Muted audio is dropped unrecorded, so it would go on looking lost however often it was sent again.
  const bool isMuted = context_.parameters().audio.mutePeers.value() || peer->state().has(PeerFlag::audioMutedHere);
  return !isMuted && peer->findMissingAudio(packet, lastSeq, missing);
}

bool PeerManager::getVideoStreamType(uint32_t uid, int32_t& stream) {
  const Peer* peer = findPeer(uid);
  // The stream that was asked for, which can differ from the one now arriving, as receivedStream()
  // tells it.
  if (peer != nullptr) stream = peer->state().requestedStream;
  return peer != nullptr;
}

bool PeerManager::getPeerRtt(uint32_t uid, uint16_t& rtt) const {
  const Peer* peer = findPeer(uid);
  if (peer != nullptr) rtt = peer->rtt();
  return peer != nullptr;
}

bool PeerManager::setPeerRtt(uint32_t uid, uint16_t rtt) {
  Peer* peer = find(uid);
  if (peer != nullptr) peer->setRtt(rtt);
  return peer != nullptr;
}

void PeerManager::setVideoRtt(int32_t rtt) {
  // One value serves all, since the path between the relay and us is the same whoever sends.
  for (auto& [uid, peer] : peers_) peer.setVideoRtt(rtt);
}

bool PeerManager::isVideoMuted(uint32_t uid, bool& muted) const {
  const Peer* peer = findPeer(uid);
  // This is the mark that the sender's own video packets carry, neither the announced videoMuted
  // nor our videoMutedHere.
  if (peer != nullptr) muted = peer->state().has(PeerFlag::framesMuted);
  return peer != nullptr;
}

void PeerManager::updateVideoRecvStat(const PVideoStats::Remote& remote) {
  if (Peer* peer = find(remote.uid)) peer->updateVideoRecvStat(remote);
}

uint32_t PeerManager::getVideoRecvAccum(uint32_t uid) {
  const Peer* peer = findPeer(uid);
  // An unknown user and one without any reported bytes both give 0.
  return peer != nullptr ? peer->videoRecvAccum() : 0;
}

void PeerManager::getPeerVideoStates(std::vector<PeerVideoState>& states) const {
  // Appends, and leaves what the caller already has in `states`.
  for (const auto& [uid, peer] : peers_) states.push_back(peer.videoState());
}

void PeerManager::onJoined(int32_t /*link*/) {
  // A later join finds the timer running and must not replace it.
  if (!timer_) timer_ = context_.context().eventEngine().create_timer([this] { onTimer(); }, kHouseKeepingPeriodMs);
}

void PeerManager::onTimer() {
  const uint64_t now = tick_ms();
  // Zero or less turns the removal of silent users off. The test for that below also keeps a
  // negative value from becoming a huge unsigned period.
  const int32_t offlinePeriod = context_.parameters().connection.peerOfflinePeriod.value();
  // Collected first, because onPeerRemoved() erases from peers_, which would invalidate the loop's
  // iterator.
  std::vector<uint32_t> silent;
  for (auto& [uid, peer] : peers_) {
    peer.houseKeeping();
    // With a period of 10000, a user last heard at 5000 is silent from 15001 on. He gets no
    // further statistics, only the offline signal.
    if (offlinePeriod > 0 && peer.isSilentLongerThan(offlinePeriod, now)) {
      silent.push_back(uid);
    } else {
      peer.updateReceiveStat(now);
    }
  }
  for (const uint32_t uid : silent) onPeerRemoved(uid, kOfflineDropped);
}

void PeerManager::onSwitchVideoStream(uint32_t uid, int32_t stream) {
  Peer* peer = find(uid);
  if (peer == nullptr) log(LogLevel::warning, "[pm] cannot find peer %u", uid);
  // For a user who has no Peer yet this creates an entry in remembered_, so the wish is kept until
  // admit() applies it.
  PeerState& state = peer != nullptr ? peer->state() : remembered_[uid];
  state.requestedStream = static_cast<uint8_t>(stream);
}

void PeerManager::onMutePeer(const JsonWrapper& request, PeerFlag flag, const char* medium) {
  const uint32_t uid = request.getUintValue("uid", 0);
  // A missing uid reads as 0 and is refused. A "mute" that is no boolean is refused as well, since
  // the default of false would unmute the user.
  if (uid == 0 || !request.isBoolean("mute")) return;
  const bool mute = request.getBooleanValue("mute", false);
  log(LogLevel::info, "[pm] mute %s peer %u muted %s", medium, uid, bool_text(mute));

  Peer* peer = find(uid);
  PeerState& state = peer != nullptr ? peer->state() : remembered_[uid];
  // Set directly and not through announce(): this is our own choice about the user, so no signal
  // reports it as his.
  state.set(flag, mute);
}

void PeerManager::requestVideoRetransmission(uint32_t uid, std::span<const uint16_t> seqs) {
  // Until a requester is set, requests are dropped, not queued.
  if (requester_) requester_(uid, seqs);
}

void PeerManager::setMinPlayoutDelay(int32_t ms) {
  // Without a media engine the delay is dropped, so it must be set again once there is one.
  if (MediaEngine* engine = context_.mediaEngine()) engine->setAudioOptions({.minPlayoutDelayMs = ms});
}

}  // namespace sorvan
