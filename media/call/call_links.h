#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/packets/media_records.h"
#include "sessions/relay/kav_controller.h"

namespace sorvan {

class P2PController;

// The call's ways to the other users, and the choice among them: the direct path while there is one and it is usable,
// else the relays, which always carry the audio. What no link can carry is dropped.
class CallLinks {
 public:
  CallLinks(CallContext& call, LinkListener& listener);
  ~CallLinks();

  // A record has its payload back on return.
  void sendAudio(audio_packet_t& record);
  void sendVideo(video_packet_t& record);
  void sendVendorMessage(std::string message);

  // Each takes one packed control packet. The legacy form is the one that older users read: it has no sequence number,
  // and only a relay carries it.
  void sendBroadcast(std::string payload);
  void sendLegacyBroadcast(const std::string& payload);

  // Whether any link can carry the call.
  bool isUp() const;
  int32_t activeCount() const;

  KavController& relays() { return relays_; }
  // Null outside the peer-to-peer channel mode.
  const P2PController* directPath() const { return directPath_.get(); }

 private:
  bool isDirectPathUsable() const;
  broadcast_packet_t makeBroadcast(std::string payload);

  CallContext& call_;
  uint16_t broadcastSeq_ = 0;
  uint16_t vendorSeq_ = 0;
  KavController relays_;
  // Made second, so that the relay controller has taken the uid from a directory result before this hears of it.
  std::unique_ptr<P2PController> directPath_;
};

}  // namespace sorvan
