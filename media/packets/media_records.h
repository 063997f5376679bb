// The form in which media travels inside the engine, between the media library and the links.
#pragma once

#include <cstdint>
#include <string>

#include "sorvan/media/video_engine.h"

namespace sorvan {

inline constexpr int32_t kNoLink = -1;

struct media_packet_t {
  uint32_t uid = 0;  // the sender; 0 on local audio and video
  uint16_t seq = 0;
  uint16_t length = 0;   // of the payload
  uint64_t ts = 0;       // local: tick_ms() when it was made or sent; received: the low 16 bits of the sender's
  uint64_t recv_ts = 0;  // tick_ms() at arrival; 0 on a local packet
  int32_t link = kNoLink;
  std::string payload;
};

struct audio_packet_t : media_packet_t {
  uint32_t info = 0;    // the media library's own, passed on unchanged
  uint8_t regular = 0;  // 1 travels in an audio packet, 0 inside a broadcast packet
  uint8_t codec = 0;
  uint32_t result = 0;  // what the media library answered when it was given the packet
};

// A piece of a frame. Each stream counts its own `seq`.
struct video_packet_t : media_packet_t {
  static constexpr uint8_t kLegacyCodec = 3;       // the `codec` of an older sender's packets
  static constexpr uint8_t kMutedFlag = 0x02;      // in `flags`; reaches neither the wire nor the media library
  static constexpr uint8_t kRetransmitted = 0x01;  // in `retransmitted`

  uint32_t info = 0;  // the frame's number, 24 bits
  uint8_t kind = kVideoKeyFrame;
  uint8_t stream = kVideoStreamHigh;
  uint8_t mark1 = 0;  // how many packets the frame has
  uint8_t mark2 = 0;  // which of them this is
  uint8_t codec = 0;
  uint8_t flags = 0;
  uint8_t ext = 0;
  uint8_t retransmitted = 0;
};

// Its payload is one packed control packet, or the application's vendor message.
struct broadcast_packet_t : media_packet_t {};

}  // namespace sorvan
