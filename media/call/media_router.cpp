/*
 * Sends each kind of packet through its own filter chain, and acts on it only if the chain lets it
 * pass. Outgoing media then goes to the links, while incoming media ends at the media engine,
 * which is itself a filter. The chains are filled in the constructor and by addObserver().
 * Statistics are optional and take note of dropped packets as well as passed ones.
 */
#include "media/call/media_router.h"

#include <utility>

#include "commons/time/clock.h"
#include "engine/context/call_context.h"
#include "engine/context/events/rtc_engine_notification.h"
#include "media/bridge/media_engine.h"
#include "media/call/call_links.h"
#include "media/call/peer_manager.h"
#include "media/quality/call_stat.h"

namespace sorvan {
namespace {

// Places in a send chain.
constexpr int kSendObserverPriority = 1;
// Lower places run first, so the observer sees a sent packet before the cache does.
constexpr int kCachePriority = 2;

// Places in a receive chain.
constexpr int kPeersPriority = 1;
// The peers at 1 can stop a packet before it reaches the media engine.
constexpr int kMediaEnginePriority = 3;
constexpr int kReceiveObserverPriority = 4;

// Whether the packet came out at the chain's other end.
bool passes(const auto& chain, auto& packet) {
  // Filters and the vendor callback read the length from the packet, so it is brought in line with
  // the payload before the chain runs.
  packet.length = static_cast<uint16_t>(packet.payload.size());
  return chain.run(packet) == kPassPacket;
}

// The same for a packet of our own, which then leaves with the present time on it.
bool passesOnTheWayOut(const auto& chain, auto& packet) {
  // The timestamp is replaced only after the chain has passed the packet; a dropped one keeps the
  // time it came with.
  packet.uid = 0;
  if (!passes(chain, packet)) return false;
  packet.ts = tick_ms();
  return true;
}

}  // namespace

// The peers come first in all four receive chains. Broadcasts and vendor messages have no media
// engine behind them, because the caller acts on those that pass.
MediaRouter::MediaRouter(CallContext& call, MediaEngine& mediaEngine, PeerManager& peers, CallLinks& links)
    : call_(call),
      parameters_(call.parameters()),
      links_(links),
      receivesVendorMessages_(call.isInCall() && parameters_.connection.transportVendorMessage.value()) {
  // Without caches, findSentAudio() and findSentVideo() find nothing.
  if (call.isInCall() && parameters_.connection.resend.value()) keepSentPackets();
  audioReceive_.add(peers, kPeersPriority);
  audioReceive_.add(mediaEngine, kMediaEnginePriority);
  videoReceive_.add(peers, kPeersPriority);
  videoReceive_.add(mediaEngine, kMediaEnginePriority);
  broadcastReceive_.add(peers, kPeersPriority);
  vendorReceive_.add(peers, kPeersPriority);
}

// Runs only from the constructor, so enabling video later in the call does not add a video cache.
void MediaRouter::keepSentPackets() {
  audioCache_ = std::make_unique<AudioPacketCache>();
  audioSend_.add(*audioCache_, kCachePriority);

  // Only a live audience plays far enough behind to wait for video that is sent again.
  if (parameters_.video.enabled.value() && parameters_.session.channelProfile.value() == kChannelProfileBroadcaster) {
    videoCache_ = std::make_unique<VideoPacketCache>();
    videoSend_.add(*videoCache_, kCachePriority);
  }
}

void MediaRouter::addObserver(rtc::netob::INetObserver& observer) {
  audioSend_.add(observer, kSendObserverPriority);
  videoSend_.add(observer, kSendObserverPriority);
  audioReceive_.add(observer, kReceiveObserverPriority);
  videoReceive_.add(observer, kReceiveObserverPriority);
}

// Empty and muted packets leave before the statistics see them, whereas a packet that the chain
// drops is counted.
void MediaRouter::sendAudio(audio_packet_t& packet) {
  if (packet.payload.empty() || parameters_.audio.muteMe.value()) return;
  if (statistics_) statistics_->onLocalAudioPacket(packet);
  // Kept because passing the chain overwrites ts. Handed over at 1000 and out at 1004, the packet
  // is noted with a delay of 4; a dropped one, whose ts no filter changed, gets 0.
  const uint64_t handOver = packet.ts;
  const bool passed = passesOnTheWayOut(audioSend_, packet);
  if (statistics_) statistics_->onAudioSent(!passed, packet.ts - handOver);
  if (passed) links_.sendAudio(packet);
}

void MediaRouter::sendVideo(video_packet_t& packet) {
  if (packet.payload.empty() || parameters_.video.muteMe.value()) return;
  if (statistics_) statistics_->onLocalVideoPacket(packet);
  const uint64_t handOver = packet.ts;
  const bool passed = passesOnTheWayOut(videoSend_, packet);
  if (statistics_) statistics_->onVideoSent(!passed, packet.ts - handOver);
  if (passed) links_.sendVideo(packet);
}

// kOk says that the message was handed to the links, not that anybody received it.
int MediaRouter::sendVendorMessage(std::string message) {
  if (!parameters_.connection.transportVendorMessage.value()) return -kErrRefused;
  links_.sendVendorMessage(std::move(message));
  return kOk;
}

void MediaRouter::receiveAudio(audio_packet_t& packet) {
  // While all peers are muted, nothing is counted either.
  if (parameters_.audio.mutePeers.value()) return;
  const uint64_t begin = tick_ms();
  const bool passed = passes(audioReceive_, packet);
  // The time measured covers the whole chain, including the media engine's share.
  if (statistics_) statistics_->onAudioReceived(packet, !passed, tick_ms() - begin);
}

void MediaRouter::receiveVideo(video_packet_t& packet) {
  if (parameters_.video.mutePeers.value()) return;
  const uint64_t begin = tick_ms();
  const bool passed = passes(videoReceive_, packet);
  if (statistics_) statistics_->onVideoReceived(!passed, tick_ms() - begin);
}

void MediaRouter::receiveVendorMessage(broadcast_packet_t& packet) {
  // Both the setting at the start of the call and the present one must be on. Switching it off
  // takes effect at once, but switching it on during the call does not start reception.
  if (!receivesVendorMessages_ || !parameters_.connection.transportVendorMessage.value()) return;
  if (!passes(vendorReceive_, packet)) return;
  call_.notification().onVendorMessage(packet.uid, packet.payload.data(), packet.length);
}

bool MediaRouter::admitBroadcast(broadcast_packet_t& packet) { return passes(broadcastReceive_, packet); }

bool MediaRouter::findSentAudio(uint16_t seq, audio_packet_t& packet) const {
  // The cache is absent in an echo test or when resending is off, which gives the same answer as a
  // packet no longer kept.
  return audioCache_ && audioCache_->find(seq, packet);
}

bool MediaRouter::findSentVideo(uint16_t seq, video_packet_t& packet) const {
  return videoCache_ && videoCache_->find(seq, packet);
}

}  // namespace sorvan
