#pragma once

#include <cstdint>

#include "sessions/media_conversion.h"

namespace sorvan {

class IceServers;
class P2PMembers;
struct P2PChannel;

// Decides whether the direct path may carry media, and carries it.
class P2PDataPath {
 public:
  P2PDataPath(P2PChannel& channel, const IceServers& servers, const P2PMembers& members)
      : channel_(channel), servers_(servers), members_(members) {}

  bool isAvailable() const;
  uint32_t txBytes() const { return txBytes_; }
  // For a close, which it reports as the end of the path's use, whether or not there was any.
  void reset();

  int sendVideoPacket(video_packet_t& record);
  int sendBroadcastPacket3(broadcast_packet_t& record);
  int sendVendorData(broadcast_packet_t& record);

  // The caller has checked the sender.
  void onAudioPacket(PAudioData_p2p& message);
  void onVideoData3(PVideoData3& message);
  void onVideoDataHigh(PVideoDataHigh& message);
  void onBroadcastPacket3(PBroadcastPacket3& message);
  void onVendorData(PVendorData& message);

 private:
  // As isAvailable(), for a send: only a send reports a change.
  bool checkP2PPath();
  bool hasSeveralRemoteUsers() const;
  template <class Packet>
  void sendToPeer(auto& record);
  Arrival arrival() const;

  P2PChannel& channel_;
  const IceServers& servers_;
  const P2PMembers& members_;
  bool tooManyUsers_ = false;  // stays after the third user has left
  bool pathInUse_ = false;
  bool sendHighForm_ = false;  // video goes out in the form in which it last came in
  uint32_t txBytes_ = 0;
};

}  // namespace sorvan
