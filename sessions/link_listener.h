#pragma once

#include <cstdint>

#include "media/packets/media_records.h"

namespace sorvan {

class LinkPeers;

// The call as its links see it: the relay sessions, numbered from 0, and the direct path. It outlives them. When it
// hears of a link's state or of an arrival it may send on any link, or shut a relay session down, the calling one
// included.
class LinkListener {
 public:
  // `code` is kOk when the link is up, else the ErrorCode that says why not. A session that dies while it is logged in
  // says so too, except when its controller dies with it.
  virtual void onLinkStateChanged(int32_t link, int32_t code) = 0;
  // Follows every kOk above.
  virtual void onLinkJoined(int32_t link) = 0;

  // What arrives. The payload may be taken; the other fields are read again afterwards.
  virtual void onAudioPacket(audio_packet_t& packet) = 0;
  virtual void onVideoPacket(video_packet_t& packet) = 0;
  virtual void onBroadcastPacket(broadcast_packet_t& packet) = 0;
  // The relay's older broadcast has no sequence number, so it comes here at once, with `viaChain` false.
  virtual void dispatchBroadcastPacket(broadcast_packet_t& packet, bool viaChain) = 0;
  virtual void onVendorPacket(broadcast_packet_t& packet) = 0;
  // User `uid` is switching to that stream of our video.
  virtual void onKeyFrameRequest(uint32_t uid, int32_t stream) = 0;

  // A relay session has a new round-trip time.
  virtual void updateRtt() = 0;
  // What control packets cost on the relay links, in bytes with the IP and UDP headers.
  virtual void onBroadcastSent(uint32_t bytes) = 0;
  virtual void onBroadcastReceived(uint32_t bytes) = 0;

  // Copies a packet that was sent a moment ago, to send it again. False when it is not kept.
  virtual bool findSentAudio(uint16_t seq, audio_packet_t& packet) = 0;
  virtual bool findSentVideo(uint16_t seq, video_packet_t& packet) = 0;

  virtual LinkPeers& peers() = 0;

 protected:
  ~LinkListener() = default;
};

}  // namespace sorvan
