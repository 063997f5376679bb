#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

#include "media/packets/media_records.h"
#include "media/packets/video_stats.h"

namespace sorvan {

// The call's remote users as its links see them. For an unknown uid an operation does nothing and answers false or 0.
// None of them calls back into a link.
class LinkPeers {
 public:
  virtual size_t peerCount() const = 0;

  // Adds to `missing` what has not arrived between `lastSeq` and `packet`. True when there is something to ask for.
  virtual bool trackPacketSequence(const audio_packet_t& packet, uint16_t lastSeq, std::set<uint16_t>& missing) = 0;
  // The stream of that user's video which the application wants.
  virtual bool getVideoStreamType(uint32_t uid, int32_t& stream) = 0;

  // In ms: between the relay and that user, and between the relay and us.
  virtual bool setPeerRtt(uint32_t uid, uint16_t rtt) = 0;
  virtual void setVideoRtt(int32_t rtt) = 0;

  // A running measure of how much of a user's video arrives, which the relay wants to know.
  virtual void updateVideoRecvStat(const PVideoStats::Remote& remote) = 0;
  virtual uint32_t getVideoRecvAccum(uint32_t uid) = 0;

 protected:
  ~LinkPeers() = default;
};

}  // namespace sorvan
