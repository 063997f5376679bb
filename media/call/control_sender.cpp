/*
 * Packs what this user tells the others and hands it to the links as broadcasts. State packets are
 * limited to small free channels, whereas quits, observations and RTCP are not. A change of either
 * mute arrives through a parameter sink and sends the state anew, followed in compatible mode by a
 * separate mute packet.
 */
#include "media/call/control_sender.h"

#include <utility>

#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "media/call/call_links.h"
#include "media/packets/control_packets.h"
#include "sessions/link_peers.h"

namespace sorvan {
namespace {

// The "rtc.client_type" of a client that keeps its state to itself.
constexpr int32_t kSilentClientType = 3;

// Every user's state goes to every other, which a large channel cannot afford.
constexpr size_t kMaxPeersForState = 20;

// Built afresh from the parameters for each packet. With audio muted, video enabled and no
// fallback, the result is kAudioMuted | kVideoEnabled.
uint32_t stateBits(const CallContext& call) {
  const CallParameters& parameters = call.parameters();
  uint32_t bits = 0;
  if (parameters.audio.muteMe.value()) bits |= PPeerState::kAudioMuted;
  if (parameters.video.muteMe.value()) bits |= PPeerState::kVideoMuted;
  if (parameters.video.enabled.value()) bits |= PPeerState::kVideoEnabled;
  if (call.codecFallback()) bits |= PPeerState::kCodecFallback;
  return bits;
}

}  // namespace

// The sinks are declared after the helpers their callbacks use, so they are set last and released
// first. Keep that order.
ControlSender::ControlSender(CallContext& call, CallLinks& links, const LinkPeers& peers)
    : call_(call),
      links_(links),
      peers_(peers),
      audioHelper_(call.context().eventEngine(), links),
      videoHelper_(call.context().eventEngine(), links),
      audioMuteSink_(call.parameters().audio.muteMe.setSink(
          [this](bool muted) { onMuteChanged<PMuteAudio, PUnmuteAudio>(audioHelper_, muted); })),
      videoMuteSink_(call.parameters().video.muteMe.setSink(
          [this](bool muted) { onMuteChanged<PMuteVideo, PUnmuteVideo>(videoHelper_, muted); })) {}

void ControlSender::sendPeerState() {
  if (!sharesState()) return;
  PPeerState message;
  message.state = stateBits(call_);
  message.networkType = static_cast<uint8_t>(call_.getNetworkType());
  send(message);
}

// Does not ask sharesState(), so the quit goes out in large channels too. In compatible mode the
// same bytes also go by the legacy way.
void ControlSender::sendQuit() {
  const auto packed = pack_to_string(PQuit());
  if (!packed) return;
  links_.sendBroadcast(*packed);
  if (call_.parameters().session.compatibleMode.value()) links_.sendLegacyBroadcast(*packed);
}

void ControlSender::sendNetOb(std::string observation) {
  PNetOb message;
  message.payload = std::move(observation);
  send(message);
}

void ControlSender::sendVideoRtcp(const std::string& packed) {
  if (legacyRtcp_) {
    links_.sendLegacyBroadcast(packed);
  } else {
    links_.sendBroadcast(packed);
  }
}

// Asked anew each time, so sharing stops and resumes as users come and go: 20 peers still pass, 21
// do not.
bool ControlSender::sharesState() const {
  const SessionParameters& session = call_.parameters().session;
  return session.clientType.value() != kSilentClientType && session.channelProfile.value() == kChannelProfileFree &&
         peers_.peerCount() <= kMaxPeersForState;
}

// The state packet already holds both mutes; the separate packet is added only in compatible mode.
template <class Mute, class Unmute>
void ControlSender::onMuteChanged(BroadcastHelper& helper, bool muted) {
  sendPeerState();
  if (!sharesState() || !call_.parameters().session.compatibleMode.value()) return;
  if (muted) {
    helper.announce(Mute());
  } else {
    helper.announce(Unmute());
  }
}

void ControlSender::send(const packet& message) {
  // A message that cannot be packed is dropped without a word to the caller.
  if (auto packed = pack_to_string(message)) links_.sendBroadcast(*std::move(packed));
}

}  // namespace sorvan
