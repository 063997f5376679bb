// A filter may change a record in place. It returns kPassPacket to hand it on; any other value, a negative one too,
// says that the filter kept, dropped or answered it.
#pragma once

#include "media/packets/media_records.h"

namespace sorvan {

inline constexpr int kPassPacket = 0;
inline constexpr int kConsumePacket = 1;

class AudioPacketFilter {
 public:
  virtual ~AudioPacketFilter() = default;
  virtual int filter(audio_packet_t& record) = 0;
};

class VideoPacketFilter {
 public:
  virtual ~VideoPacketFilter() = default;
  virtual int filter(video_packet_t& record) = 0;
};

class BroadcastPacketFilter {
 public:
  virtual ~BroadcastPacketFilter() = default;
  virtual int filter(broadcast_packet_t& record) = 0;
};

class VendorPacketFilter {
 public:
  virtual ~VendorPacketFilter() = default;
  virtual int filter(broadcast_packet_t& record) = 0;
};

}  // namespace sorvan
