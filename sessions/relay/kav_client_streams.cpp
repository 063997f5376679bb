// How a relay session chooses the streams that its server sends.
#include <utility>

#include "commons/log/log.h"
#include "commons/time/clock.h"
#include "engine/context/call_context.h"
#include "sessions/link_listener.h"
#include "sessions/link_peers.h"
#include "sessions/relay/from_this_user.h"
#include "sessions/relay/kav_client.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

// Every packet of an unwanted stream prompts a request, and the server needs time to act on one.
constexpr uint64_t kStreamRequestPauseMs = 2000;

}  // namespace

void KavClient::startStreamControl() {
  // Nothing is sent yet: the login request carries streams_. The videoEnabled signal covers later
  // changes.
  if (call_.parameters().video.enabled.value()) streams_ |= StreamFlags::kHighVideo;
  call_.signals().requestVideoStream.connect(this, &KavClient::onRequestVideoStream);
  call_.signals().videoEnabled.connect(this, &KavClient::onEnableVideo);
  dispatcher_.bind(this, &KavClient::onVideoSwitchStreamReq);
  // The streams that arrive tell more than these answers do.
  dispatcher_.bind<PStreamSubscriptionRes>([](const PStreamSubscriptionRes&) {});
  dispatcher_.bind<PVideoBitrateRes>([](const PVideoBitrateRes&) {});
}

void KavClient::onEnableVideo(bool on) {
  // Turning video on adds the high stream and keeps the other flags; turning it off clears every
  // video flag at once.
  const uint32_t streams = on ? streams_ | StreamFlags::kHighVideo : streams_ & ~StreamFlags::kAnyVideo;
  // exchange stores the new flags and yields the old ones, so a repeated "on" sends nothing.
  if (std::exchange(streams_, streams) != streams) syncStreamType();
}

void KavClient::syncStreamType() {
  const uint64_t now = tick_ms();
  // A change that falls in the pause is not queued. While video is wanted, onLinkTimer sends it
  // later; once it is not, the next unwanted PVideoData3 or layered packet does.
  if (now < nextStreamSync_) return;
  log(LogLevel::debug, "[ch%d] sync stream type to %s", id_, streamText().c_str());
  auto request = fromThisUser<PStreamSubscriptionReq>(call_);
  request.streams = streams_;
  transmit(request);
  nextStreamSync_ = now + kStreamRequestPauseMs;
}

void KavClient::onRequestVideoStream(uint32_t peer, int32_t stream) { requestVideoStream(peer, stream); }

// Runs for each packet that deliverVideo passes on, and relies on the pause in requestVideoStream
// to hold back repeats. A sender with no known choice prompts no request.
void KavClient::checkVideoStream(const video_packet_t& record) {
  int32_t wanted = 0;
  if (listener_.peers().getVideoStreamType(record.uid, wanted) && wanted != record.stream) {
    requestVideoStream(record.uid, wanted);
  }
}

int KavClient::requestVideoStream(uint32_t peer, int32_t stream) {
  if (!loggedIn_) return -kErrNotReady;
  const uint64_t now = tick_ms();
  // One pause covers all users: a request sent at 5000 holds back the next, for whichever user,
  // until 7000.
  if (now < nextStreamRequest_) return -kErrTooOften;
  log(LogLevel::debug, "[ch%d] request video stream %d for user %u", id_, stream, peer);
  auto request = fromThisUser<PVideoBitrateReq>(call_);
  request.peer = peer;
  request.stream = static_cast<uint32_t>(stream);
  const int result = transmit(request);
  // A failed send starts no pause, so the next packet of the wrong stream can ask again at once.
  if (result == kOk) nextStreamRequest_ = now + kStreamRequestPauseMs;
  return result;
}

void KavClient::onVideoSwitchStreamReq(const PVideoSwitchStreamReq& request) {
  if (request.to != call_.uid()) return;
  log(LogLevel::debug, "[ch%d] receive key frame request from user %u to %u", id_, request.from, request.to);
  listener_.onKeyFrameRequest(request.from, static_cast<int32_t>(request.value));
}

// Audio alone gives "+A-V", audio with high video "+A+VH".
std::string KavClient::streamText() const {
  std::string text = wantsAudio() ? "+A" : "-A";
  text += wantsVideo() ? "+V" : "-V";
  if ((streams_ & StreamFlags::kLowVideo) != 0) text += 'L';
  if ((streams_ & StreamFlags::kHighVideo) != 0) text += 'H';
  return text;
}

}  // namespace sorvan
