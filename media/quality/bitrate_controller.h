#pragma once

#include <cstdint>

#include "commons/signal/has_slots.h"
#include "media/packets/packet_filter.h"

namespace sorvan {

class CallContext;
class MediaEngine;
struct PPresenterReport;

namespace pacing {

// Fits the video bitrate of a live broadcast to what the relay says of its audience. It runs on the worker thread.
class BitrateController final : public sigslot::has_slots, public VideoPacketFilter {
 public:
  BitrateController(CallContext& call, MediaEngine& mediaEngine);

  // It holds no packet back: the encoder does the pacing.
  int filter(video_packet_t& /*record*/) override { return kPassPacket; }

 private:
  void onPresenterReport(int32_t linkId, const PPresenterReport& report);
  void probeUpward(int32_t limitKbps);
  void setBitrate(int32_t kbps);

  MediaEngine& mediaEngine_;
  const int32_t maximumKbps_;  // raising stops near it, though the last step may pass it
  int32_t currentKbps_;
};

}  // namespace pacing
}  // namespace sorvan
