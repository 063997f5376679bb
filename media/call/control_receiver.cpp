/*
 * Acts on control packets that other users broadcast. dispatch() reads the type from the packet's
 * header, deliver() unpacks the payload as that type, and the matching on() changes the peers, the
 * media engine's options or the form of our RTCP, or passes audio and observations on. Several
 * packets can ask for a codec fallback, and they share one flag in the call context, which also
 * goes out in this user's own state.
 */
#include "media/call/control_receiver.h"

#include "engine/context/call_context.h"
#include "media/bridge/media_engine.h"
#include "media/call/control_sender.h"
#include "media/call/media_router.h"
#include "media/call/peer_manager.h"
#include "media/packets/audio_codec_id.h"
#include "media/packets/control_packets.h"
#include "sessions/media_conversion.h"
#include "sorvan/media/video_engine.h"

namespace sorvan {
namespace {

// Null for a codec that nobody falls back to.
const char* fallbackAudioCodec(uint8_t id) {
  switch (id) {
    case AudioCodecId::kHelp: return "HELP";
    case AudioCodecId::kRuko: return "RUKO";
    case AudioCodecId::kOpus: return "OPUS";
    default: return nullptr;
  }
}

}  // namespace

ControlReceiver::ControlReceiver(CallContext& call, MediaEngine& mediaEngine, PeerManager& peers, MediaRouter& router,
                                 ControlSender& sender)
    : call_(call), mediaEngine_(mediaEngine), peers_(peers), router_(router), sender_(sender) {}

// The first quit finds the peer known, so this returns false and on(PQuit) removes the peer. A
// second copy then finds no such peer and returns true. The type is compared as well, because
// unpacking alone does not prove that the payload is a quit.
bool ControlReceiver::isQuitOfStranger(const broadcast_packet_t& record) const {
  if (peers_.hasPeer(record.uid)) return false;
  const auto header = unpack<PQuit>(record.payload);
  return header && controlType(header->server_type, header->uri) == kControlType<PQuit>;
}

// The header is parsed here only to learn the type; deliver() unpacks the payload again from its
// start.
void ControlReceiver::dispatch(const broadcast_packet_t& record, bool isLegacy) {
  unpacker header(record.payload);
  uint16_t service = 0;
  uint16_t uri = 0;
  if (!parse_packet_header(header, service, uri)) return;

  const Origin from{.uid = record.uid, .link = record.link, .arrival = record.recv_ts, .isLegacy = isLegacy};
  // A new kind of control packet needs both an on() overload and a place in this list, otherwise
  // it is ignored.
  deliver<PAudioData_v2, PVideoRtcp, PPeerState, PNetOb, PMuteAudio, PUnmuteAudio, PMuteVideo, PUnmuteVideo, PQuit,
          PUnsupportedAudioCodec, PUnsupportedVideoCodec>(controlType(service, uri), record.payload, from);
}

// The fold compares the type with each packet in turn and unpacks only on a match.
template <class... Packets>
void ControlReceiver::deliver(uint32_t type, const std::string& payload, const Origin& from) {
  const auto take = [&](auto message) {
    // A malformed payload ends here, so it does not count as a sign of life either.
    if (!message) return;
    on(*message, from);
    peers_.touchPeer(from.uid);  // which does not bring back a user who has just quit
  };
  ((type == kControlType<Packets> ? take(unpack<Packets>(payload)) : void()), ...);
}

void ControlReceiver::on(const PMuteAudio&, const Origin& from) { peers_.setPeerAudioMuted(from.uid, true); }

void ControlReceiver::on(const PUnmuteAudio&, const Origin& from) { peers_.setPeerAudioMuted(from.uid, false); }

void ControlReceiver::on(const PMuteVideo&, const Origin& from) { peers_.setPeerVideoMuted(from.uid, true); }

void ControlReceiver::on(const PUnmuteVideo&, const Origin& from) { peers_.setPeerVideoMuted(from.uid, false); }

void ControlReceiver::on(const PQuit&, const Origin& from) { peers_.removePeer(from.uid); }

void ControlReceiver::on(const PPeerState& message, const Origin& from) {
  peers_.setPeerState(from.uid, message.state);
  // The sender was told to fall back, perhaps before we came.
  if ((message.state & PPeerState::kCodecFallback) != 0 && !call_.codecFallback()) {
    noteCodecFallback(from.uid);
    useBaseVideoCodec();
  }
}

void ControlReceiver::on(const PVideoRtcp& message, const Origin& from) {
  // RTCP for somebody else is dropped before the legacy check, so it does not change the form of
  // ours.
  if (message.target != PVideoRtcp::kEveryone && message.target != call_.uid()) return;
  mediaEngine_.deliverRtcp(from.uid, message.rtcp);
  if (from.isLegacy) sender_.useLegacyRtcp();
}

// Where nobody observes the network, it is only a sign of life.
void ControlReceiver::on(const PNetOb& message, const Origin& from) {
  if (observer_ != nullptr) observer_->onLastmilePacket(from.uid, message.payload);
}

void ControlReceiver::on(const PUnsupportedAudioCodec& message, const Origin& from) {
  if (message.codecs.empty()) return;
  noteCodecFallback(from.uid);
  // Only the first codec listed counts. One without a fallback name still marks the call as fallen
  // back, but leaves the audio options alone.
  if (const char* codec = fallbackAudioCodec(message.codecs.front())) mediaEngine_.setAudioOptions({.codec = codec});
}

void ControlReceiver::on(const PUnsupportedVideoCodec& message, const Origin& from) {
  if (message.codecs.empty()) return;
  noteCodecFallback(from.uid);
  // Runs even when the fallback was noted earlier, unlike the path through PPeerState.
  if (message.codecs.front() == PUnsupportedVideoCodec::kBaseCodec) useBaseVideoCodec();
}

// Audio that came inside a broadcast joins the ordinary path, so the mute of peers, the receive
// filters and the statistics apply to it as well.
void ControlReceiver::on(PAudioData_v2& message, const Origin& from) {
  audio_packet_t record = toRecord(message, {.link = from.link, .tick = from.arrival});
  record.regular = 0;
  router_.receiveAudio(record);
}

void ControlReceiver::noteCodecFallback(uint32_t uid) {
  if (call_.codecFallback()) return;
  // The flag is set before the signal, so a slot that leads back here does not emit it twice.
  call_.setCodecFallback(true);
  call_.signals().codecFallback.emit(uid);
}

void ControlReceiver::useBaseVideoCodec() { mediaEngine_.setVideoOptions({.codec = kVideoCodecVp8}); }

}  // namespace sorvan
