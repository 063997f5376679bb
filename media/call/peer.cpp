#include "media/call/peer.h"

#include "commons/log/log.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "media/call/packet_encryption.h"
#include "media/packets/packet_filter.h"
#include "media/packets/video_billing.h"

namespace sorvan {
namespace {

// The statistics judge a payload as the sender's media library made it, and the encryption opens it only after us.
uint32_t madeSize(const auto& packet, bool payloadsSealed) {
  const bool isSealed = payloadsSealed && PacketEncryption::seals(packet);
  return static_cast<uint32_t>(isSealed ? PacketEncryption::plainSize(packet.payload) : packet.payload.size());
}

}  // namespace

Peer::Peer(CallContext& context, uint32_t uid, VideoStream::Listener& listener, bool payloadsSealed)
    : context_(context), uid_(uid), payloadsSealed_(payloadsSealed), audioStat_(context), videoStat_(context) {
  if (context.isLiveBroadcasting()) videoStream_.emplace(context.context().eventEngine(), uid, listener);
  if (context.parameters().connection.transportVendorMessage.value()) vendorTracker_.emplace();
}

int Peer::filter(const audio_packet_t& packet) {
  touch(packet.recv_ts);
  if (state_.has(PeerFlag::audioMutedHere)) return kConsumePacket;

  const int result = audioTracker_.record(packet);
  if (result == kPassPacket) audioStat_.add(packet, madeSize(packet, payloadsSealed_));
  return result;
}

int Peer::filter(const video_packet_t& packet) {
  touch(packet.recv_ts);
  if (packet.stream != receivedStream_) {
    // An answer of another stream was asked for under a numbering that the window no longer holds, and the media
    // library has moved on from it. Nor does it say which stream is arriving now.
    if (VideoStream::isAnswer(packet)) return kConsumePacket;
    restartVideo();
  }
  receivedStream_ = packet.stream;
  state_.set(PeerFlag::framesMuted, (packet.flags & video_packet_t::kMutedFlag) != 0);
  if (state_.has(PeerFlag::videoMutedHere)) return kConsumePacket;

  // A sender who counts afresh is judged by his new numbering alone, as a new stream is. Statistics that hold nothing
  // begin only at the stream's newest packet. Begun at an older one, they would count as lost what the stream took
  // above it before they started, or the rest of a new numbering that fills gaps of the old, which the stream refuses
  // as copies until it begins the new numbering afresh.
  if (videoStream_ && videoStream_->beginsNumbering(packet)) videoStat_.reset();
  const int result = videoStream_ ? videoStream_->onPacket(packet) : videoTracker_.record(packet);
  const bool isNewest = !videoStream_ || videoStream_->newest() == packet.seq;
  if (result == kPassPacket && (isNewest || videoStat_.isStarted())) {
    videoStat_.add(packet, madeSize(packet, payloadsSealed_), VideoStream::isAnswer(packet));
  }
  return result;
}

int Peer::filterBroadcast(const broadcast_packet_t& packet) {
  touch(packet.recv_ts);
  return broadcastTracker_.record(packet);
}

int Peer::filterVendor(const broadcast_packet_t& packet) {
  touch(packet.recv_ts);
  return vendorTracker_ ? vendorTracker_->record(packet) : kPassPacket;
}

// Each stream counts its own sequence, so what we know of the old one says nothing about the new, whether the
// application asked for the change or the relay made it.
void Peer::restartVideo() {
  if (videoStream_) videoStream_->restart();
  videoTracker_.clear();
  videoStat_.reset();
}

bool Peer::isSilentLongerThan(uint64_t periodMs, uint64_t now) const {
  return lastReceive_ != 0 && now > lastReceive_ + periodMs;
}

void Peer::setVideoRtt(int32_t rtt) {
  if (videoStream_) videoStream_->setRtt(rtt);
}

void Peer::updateVideoRecvStat(const PVideoStats::Remote& remote) {
  // This is no mean: it is never divided, and it wraps. The relay expects it so.
  constexpr uint32_t kWeightOfThePast = 7;
  videoRecvAccum_ = kWeightOfThePast * videoRecvAccum_ + remote.bytes;
  width_ = remote.width;
  height_ = remote.height;
  fps_ = static_cast<uint16_t>(remote.frameRate);
}

PeerVideoState Peer::videoState() const {
  PeerVideoState video{.uid = uid_, .width = width_, .height = height_, .fps = fps_};
  if (state_.has(PeerFlag::audioMutedHere)) video.state |= PeerVideoState::kAudioMutedHere;
  if (state_.has(PeerFlag::videoMutedHere)) video.state |= PeerVideoState::kVideoMutedHere;
  if (receivedStream_ == kVideoStreamLow) video.state |= PeerVideoState::kReceivingLow;
  if (receivedStream_ == kVideoStreamMedium) video.state |= PeerVideoState::kReceivingMedium;
  if (state_.has(PeerFlag::framesMuted)) video.state |= PeerVideoState::kFramesMuted;
  log(LogLevel::debug, "user %u state %u pstate %u width %d height %d fps %d", uid_, state_.flags, video.state, width_,
      height_, fps_);
  return video;
}

void Peer::houseKeeping() {
  audioTracker_.houseKeeping();
  if (!videoStream_) videoTracker_.houseKeeping();
  broadcastTracker_.houseKeeping();
  if (vendorTracker_) vendorTracker_->houseKeeping();
}

void Peer::updateReceiveStat(uint64_t now) {
  simple_receive_stat_data data;
  if (audioStat_.calculate(now, rtt_, data)) context_.signals().audioReceiveStat.emit(uid_, data);
  if (videoStat_.calculate(now, rtt_, data)) context_.signals().videoReceiveStat.emit(uid_, data);
}

}  // namespace sorvan
