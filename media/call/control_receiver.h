#pragma once

#include <cstdint>
#include <string>

#include "media/packets/media_records.h"
#include "media/quality/observer/net_observer.h"

namespace sorvan {

class CallContext;
class ControlSender;
class MediaEngine;
class MediaRouter;
class PeerManager;
struct PAudioData_v2;
struct PMuteAudio;
struct PMuteVideo;
struct PNetOb;
struct PPeerState;
struct PQuit;
struct PUnmuteAudio;
struct PUnmuteVideo;
struct PUnsupportedAudioCodec;
struct PUnsupportedVideoCodec;
struct PVideoRtcp;

// Acts on what the other users tell this one.
class ControlReceiver {
 public:
  ControlReceiver(CallContext& call, MediaEngine& mediaEngine, PeerManager& peers, MediaRouter& router,
                  ControlSender& sender);

  // A quit comes once on each link, and the later copies must not pass for the first packet of a new user.
  bool isQuitOfStranger(const broadcast_packet_t& record) const;

  void setObserver(rtc::netob::INetObserver& observer) { observer_ = &observer; }

  // A payload that is malformed, or of an unknown type, is ignored.
  void dispatch(const broadcast_packet_t& record, bool isLegacy);

 private:
  // What the broadcast around a control packet says.
  struct Origin {
    uint32_t uid;
    int32_t link;
    uint64_t arrival;
    bool isLegacy;
  };

  // Hands the payload to the on() of whichever of these it is.
  template <class... Packets>
  void deliver(uint32_t type, const std::string& payload, const Origin& from);

  void on(const PMuteAudio&, const Origin& from);
  void on(const PUnmuteAudio&, const Origin& from);
  void on(const PMuteVideo&, const Origin& from);
  void on(const PUnmuteVideo&, const Origin& from);
  void on(const PQuit&, const Origin& from);
  void on(const PPeerState& message, const Origin& from);
  void on(const PVideoRtcp& message, const Origin& from);
  void on(const PNetOb& message, const Origin& from);
  void on(const PUnsupportedAudioCodec& message, const Origin& from);
  void on(const PUnsupportedVideoCodec& message, const Origin& from);
  void on(PAudioData_v2& message, const Origin& from);

  void noteCodecFallback(uint32_t uid);
  void useBaseVideoCodec();

  CallContext& call_;
  MediaEngine& mediaEngine_;
  PeerManager& peers_;
  MediaRouter& router_;
  ControlSender& sender_;
  rtc::netob::INetObserver* observer_ = nullptr;
};

}  // namespace sorvan
