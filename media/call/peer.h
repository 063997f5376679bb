#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include "media/call/peer_state.h"
#include "media/call/video_stream.h"
#include "media/packets/video_stats.h"
#include "media/quality/packet_loss_tracker.h"
#include "media/quality/peer_receive_stat.h"

namespace sorvan {

class CallContext;
struct PeerVideoState;

// One remote user, from their first packet until they go offline.
class Peer {
 public:
  // `payloadsSealed`: whether the call's encryption seals the user's audio and video.
  Peer(CallContext& context, uint32_t uid, VideoStream::Listener& listener, bool payloadsSealed);

  // The user's stage of each receive chain. Even a packet that it consumes is a sign of life.
  int filter(const audio_packet_t& packet);
  int filter(const video_packet_t& packet);
  int filterBroadcast(const broadcast_packet_t& packet);
  int filterVendor(const broadcast_packet_t& packet);

  PeerState& state() { return state_; }
  const PeerState& state() const { return state_; }
  // That of the latest video packet that was no answer of another stream.
  uint8_t receivedStream() const { return receivedStream_; }

  void touch(uint64_t now) { lastReceive_ = now; }
  bool isSilentLongerThan(uint64_t periodMs, uint64_t now) const;

  // Between the relay and this user.
  uint16_t rtt() const { return rtt_; }
  void setRtt(uint16_t rtt) { rtt_ = rtt; }
  // Between the relay and us.
  void setVideoRtt(int32_t rtt);

  bool findMissingAudio(const audio_packet_t& packet, uint16_t lastSeq, std::set<uint16_t>& missing) const {
    return audioTracker_.findMissing(packet, lastSeq, missing);
  }

  void updateVideoRecvStat(const PVideoStats::Remote& remote);
  uint32_t videoRecvAccum() const { return videoRecvAccum_; }
  PeerVideoState videoState() const;

  void houseKeeping();
  // Publishes the statistics of whichever medium has completed a window.
  void updateReceiveStat(uint64_t now);

 private:
  void restartVideo();

  CallContext& context_;
  const uint32_t uid_;
  const bool payloadsSealed_;
  PeerState state_;
  uint8_t receivedStream_ = kVideoStreamHigh;
  uint64_t lastReceive_ = 0;

  PacketLossTracker audioTracker_;
  PeerReceiveStat audioStat_;

  // In a live broadcast the stream judges video packets, otherwise the tracker.
  std::optional<VideoStream> videoStream_;
  PacketLossTracker videoTracker_;
  PeerReceiveStat videoStat_;

  PacketLossTracker broadcastTracker_;
  std::optional<PacketLossTracker> vendorTracker_;

  uint16_t rtt_ = 0;
  uint32_t videoRecvAccum_ = 0;
  uint16_t width_ = 0;
  uint16_t height_ = 0;
  uint16_t fps_ = 0;
};

}  // namespace sorvan
