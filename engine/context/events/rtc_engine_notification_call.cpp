// The half of the notification that depends on the call: its signals and its state.
#include "commons/log/log.h"
#include "commons/time/elapsed.h"
#include "engine/context/call_context.h"
#include "engine/context/events/async_rtc_event_handler.h"
#include "engine/context/events/rtc_engine_notification.h"
#include "media/packets/audio_report.h"
#include "media/packets/quality_band.h"
#include "media/packets/video_stats.h"
#include "sessions/packets/kav_event.h"
#include "sessions/packets/kavc_event.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

// In percent.
constexpr QualityBand kAudioLossBands[] = {
    {0, kQualityExcellent}, {10, kQualityGood}, {30, kQualityPoor}, {50, kQualityBad}};

// Asking the directory again cannot help with these: the application has to act.
bool isFinalRefusal(int code) {
  return code == kErrInvalidVendorKey || code == kErrInvalidChannelName || code == kErrDynamicKeyExpired ||
         code == kErrInvalidDynamicKey;
}

}  // namespace

void RtcEngineNotification::attachTaskContext(ITaskContext* context) {
  if (context->typeId() != CallContext::kTypeId) return;
  callContext_ = static_cast<CallContext*>(context);

  CallSignals& hub = callContext_->signals();
  hub.linkJoined.connect(this, &RtcEngineNotification::onJoined);
  hub.lastmileQuality.connect(this, &RtcEngineNotification::onLastmileQuality);
  hub.kavcEvent.connect(this, &RtcEngineNotification::onKavcEvent);
  hub.kavEvent.connect(this, &RtcEngineNotification::onKavEvent);
}

void RtcEngineNotification::detachTaskContext(ITaskContext* context) {
  if (context == callContext_) callContext_ = nullptr;
}

void RtcEngineNotification::attachCall(CallContext* call) {
  CallSignals& hub = call->signals();
  hub.audioReport.connect(this, &RtcEngineNotification::onAudioReport);
  hub.videoStats.connect(this, &RtcEngineNotification::onVideoStats);
  hub.audioReceiveStat.connect(this, std::bind_front(&RtcEngineNotification::onTransportStats, this, /*audio=*/true));
  hub.videoReceiveStat.connect(this, std::bind_front(&RtcEngineNotification::onTransportStats, this, /*audio=*/false));
  hub.firstVideoFrame.connect(this, &RtcEngineNotification::onFirstVideoFrame);
  hub.userJoined.connect(this, &RtcEngineNotification::onUserJoined);
  hub.userOffline.connect(this, &RtcEngineNotification::onUserOffline);
  hub.userMuteAudio.connect(this, &RtcEngineNotification::onUserMuteAudio);
  hub.userMuteVideo.connect(this, &RtcEngineNotification::onUserMuteVideo);
  hub.userEnableVideo.connect(this, &RtcEngineNotification::onUserEnableVideo);
}

void RtcEngineNotification::detachCall(CallContext* call) {
  CallSignals& hub = call->signals();
  const auto disconnect = [this](auto&... signals) { (signals.disconnect(this), ...); };
  disconnect(hub.audioReport, hub.videoStats, hub.audioReceiveStat, hub.videoReceiveStat, hub.firstVideoFrame,
             hub.userJoined, hub.userOffline, hub.userMuteAudio, hub.userMuteVideo, hub.userEnableVideo);
}

// The call context is detached before it is torn down, so it may be missing while its signals still fire.
bool RtcEngineNotification::isConnected() const { return callContext_ != nullptr && callContext_->connected(); }

void RtcEngineNotification::onError(int code, const char* text) {
  if (errorCodeSink_ && isConnected()) errorCodeSink_(code);
  if (eventHandler_) eventHandler_->onError(code, text);
}

void RtcEngineNotification::onWarning(int code, const char* text) {
  if (errorCodeSink_) errorCodeSink_(code);
  if (eventHandler_) eventHandler_->onWarning(code, text);
}

void RtcEngineNotification::onJoined(int /*linkId*/) {
  if (joinState_ == JoinState::joined || joinState_ == JoinState::rejoined) return;
  const bool first = joinState_ == JoinState::none;
  joinState_ = first ? JoinState::joined : JoinState::rejoined;
  if (!eventHandler_ || callContext_ == nullptr) return;

  const char* channel = callContext_->channelName().c_str();
  const uint32_t uid = callContext_->uid();
  const auto elapsed = ms_since(callContext_->joinTime());
  if (first) {
    log(LogLevel::info, "join channel success: cname '%s' uid %u elapsed %d", channel, uid, elapsed);
    eventHandler_->onJoinChannelSuccess(channel, uid, elapsed);
  } else {
    log(LogLevel::info, "rejoin channel success: cname '%s' uid %u", channel, uid);
    eventHandler_->onRejoinChannelSuccess(channel, uid, elapsed);
  }
}

void RtcEngineNotification::onKavcEvent(const KavcEventData& event) {
  if (isFinalRefusal(event.code)) {
    onError(event.code);
  } else if (event.code != kOk) {
    onWarning(event.code);
  }
}

void RtcEngineNotification::onKavEvent(const KavEventData& event) {
  if (event.code != kOk) onWarning(event.code);
}

void RtcEngineNotification::onAudioReport(const PAudioReport_v4& report) {
  if (!eventHandler_ || callContext_ == nullptr || !callContext_->parameters().session.audioQualityIndication.value())
    return;
  const auto delay = static_cast<uint16_t>(report.delay + report.bufferDelay);
  eventHandler_->onAudioQuality(report.peer, qualityIn(kAudioLossBands, report.loss), delay, report.loss);
}

void RtcEngineNotification::onTransportStats(bool audio, uint32_t uid, const simple_receive_stat_data& stats) {
  if (!eventHandler_ || callContext_ == nullptr ||
      !callContext_->parameters().session.transportQualityIndication.value())
    return;
  const auto delay = static_cast<uint16_t>(stats.delay + stats.j95);
  if (audio) {
    eventHandler_->onAudioTransportStats(uid, delay, stats.lateLost);
  } else {
    eventHandler_->onVideoTransportStats(uid, delay, stats.lateLost);
  }
}

void RtcEngineNotification::onVideoStats(const PVideoStats& stats) {
  if (!eventHandler_) return;
  const PVideoStats::SentStream& sent = stats.local.high;
  eventHandler_->onLocalVideoStats(
      {.sentKbps = static_cast<int>(sent.kbps), .sentFrameRate = static_cast<int>(sent.frameRate)});
  for (const PVideoStats::Remote& remote : stats.remotes) {
    eventHandler_->onRemoteVideoStats({.uid = remote.uid,
                                       .figure1 = static_cast<int>(remote.rttMs),
                                       .figure2 = remote.width,
                                       .figure3 = remote.height,
                                       .receivedKbps = static_cast<int>(remote.kbps),
                                       .receivedFrameRate = static_cast<int>(remote.frameRate)});
  }
}

void RtcEngineNotification::onFirstVideoFrame(bool local, uint32_t uid, int width, int height, int elapsed) {
  if (!eventHandler_) return;
  log(LogLevel::info, "onFirstVideoFrame %s %u resolution %d * %d, elapsed %u", local ? "local" : "remote", uid, width,
      height, elapsed);
  if (local) {
    eventHandler_->onFirstLocalVideoFrame(width, height, elapsed);
  } else {
    eventHandler_->onFirstRemoteVideoFrame(uid, width, height, elapsed);
  }
}

void RtcEngineNotification::onUserJoined(uint32_t uid, int elapsed) {
  if (eventHandler_) eventHandler_->onUserJoined(uid, elapsed);
}

// With our own link down everybody falls silent, which says nothing about them.
void RtcEngineNotification::onUserOffline(uint32_t uid, int reason) {
  if (eventHandler_ && isConnected()) eventHandler_->onUserOffline(uid, reason);
}

void RtcEngineNotification::onUserMuteAudio(uint32_t uid, bool muted) {
  if (eventHandler_) eventHandler_->onUserMuteAudio(uid, muted);
}

void RtcEngineNotification::onUserMuteVideo(uint32_t uid, bool muted) {
  if (eventHandler_) eventHandler_->onUserMuteVideo(uid, muted);
}

void RtcEngineNotification::onUserEnableVideo(uint32_t uid, bool enabled) {
  if (eventHandler_) eventHandler_->onUserEnableVideo(uid, enabled);
}

}  // namespace sorvan
