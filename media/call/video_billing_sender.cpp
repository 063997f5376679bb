/*
 * Reports the local video settings and the peers' video states to the relays. No timer runs here,
 * so sendIfDue() has to be called repeatedly, and it decides whether a report goes out.
 */
#include "media/call/video_billing_sender.h"

#include "commons/time/clock.h"
#include "engine/context/call_context.h"
#include "media/call/peer_manager.h"
#include "media/packets/video_billing.h"
#include "sessions/relay/kav_controller.h"

namespace sorvan {
namespace {

constexpr uint64_t kBillingPeriodMs = 10000;

}  // namespace

VideoBillingSender::VideoBillingSender(CallContext& call, KavController& relays, PeerManager& peers)
    : call_(call), relays_(relays), peers_(peers) {
  // A switch only forgets the last send; the next sendIfDue() that finds video on reports it.
  call.signals().videoEnabled.connect(this, [this](bool /*enabled*/) { makeDue(); });
}

void VideoBillingSender::sendIfDue() {
  if (!call_.parameters().video.enabled.value()) return;
  const uint64_t now = tick_ms();
  // At exactly 10000 ms the report still waits, at 10001 it goes.
  if (lastSent_ && now - *lastSent_ <= kBillingPeriodMs) return;
  lastSent_ = now;
  send();
}

void VideoBillingSender::send() {
  const VideoParameters& video = call_.parameters().video;
  PVideoBilling_v2 billing;
  billing.cid = call_.cid();
  billing.uid = call_.uid();
  billing.profile = static_cast<uint32_t>(video.profile.value());
  if (video.muteMe.value()) billing.flags |= PVideoBilling_v2::kLocalVideoMuted;
  if (video.mutePeers.value()) billing.flags |= PVideoBilling_v2::kRemoteVideoMuted;
  // The peers are listed even when mutePeers is set.
  peers_.getPeerVideoStates(billing.peers);
  relays_.sendUserReport(billing);
}

}  // namespace sorvan
