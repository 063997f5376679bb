#include "engine/context/events/rtc_engine_notification.h"

#include <cstdlib>

#include "commons/log/log.h"
#include "engine/context/events/async_rtc_event_handler.h"

namespace sorvan {

RtcEngineNotification::RtcEngineNotification(IRtcEngineEventHandler* handler, bool isEx)
    : eventHandler_(handler != nullptr ? std::make_unique<AsyncRtcEventHandler>(handler, isEx) : nullptr) {}

RtcEngineNotification::~RtcEngineNotification() = default;

bool RtcEngineNotification::isValid() const { return !eventHandler_ || eventHandler_->isValid(); }

void RtcEngineNotification::stop(bool wait) {
  if (eventHandler_) eventHandler_->stop(wait);
}

void RtcEngineNotification::keepAliveForHandler(std::shared_ptr<const void> object) {
  if (eventHandler_) eventHandler_->keepAlive(std::move(object));
}

IRtcEngineEventHandler* RtcEngineNotification::getEventHandler() const {
  return eventHandler_ ? eventHandler_->getEventHandler() : nullptr;
}

bool RtcEngineNotification::isExHandler() const { return eventHandler_ && eventHandler_->isExHandler(); }

bool RtcEngineNotification::getQueuePerfCounter(perf_counter_data& out) {
  return eventHandler_ && eventHandler_->getPerfCounter(out);
}

void RtcEngineNotification::onApiCallExecuted(const std::string& api, int result) {
  if (quiet_ || !eventHandler_) return;
  // Widened, since the media library may return any int and the lowest has no opposite.
  const auto code = static_cast<int>(std::abs(int64_t{result}));
  log(LogLevel::debug, "api call executed: %s err %d", api.c_str(), code);
  eventHandler_->onApiCallExecuted(api.c_str(), code);
}

void RtcEngineNotification::onMediaEngineEvent(int code, const char* /*text*/) {
  if (!eventHandler_) return;
  switch (code) {
    case kEventMediaEngineLoadSuccess: return eventHandler_->onMediaEngineLoadSuccess();
    case kEventCameraReady: return eventHandler_->onCameraReady();
    case kEventMediaEngineStartCallSuccess: return eventHandler_->onMediaEngineStartCallSuccess();
    case kEventVideoStopped: return eventHandler_->onVideoStopped();
    default: return;
  }
}

void RtcEngineNotification::onRemoteFirstFrameDecoded(uint32_t uid, int width, int height, int elapsed) {
  if (!eventHandler_) return;
  log(LogLevel::info, "onRemoteFirstFrameDecoded user %u resolution %d * %d, elapsed %u", uid, width, height, elapsed);
  eventHandler_->onFirstRemoteVideoDecoded(uid, width, height, elapsed);
}

void RtcEngineNotification::onConnectionInterrupted() {
  joinState_ = JoinState::interrupted;
  if (eventHandler_) eventHandler_->onConnectionInterrupted();
}

void RtcEngineNotification::onConnectionLost() {
  // A loss need not follow an interruption: not when the last link was closed on purpose. Its end is news all the same.
  if (joinState_ != JoinState::none) joinState_ = JoinState::interrupted;
  if (eventHandler_) eventHandler_->onConnectionLost();
}

void RtcEngineNotification::onLeaveChannel(const RtcStats& stats) {
  resetJoinState();
  if (eventHandler_) eventHandler_->onLeaveChannel(stats);
}

void RtcEngineNotification::onRtcStats(const RtcStats& stats) {
  if (eventHandler_) eventHandler_->onRtcStats(stats);
}

void RtcEngineNotification::onLastmileQuality(int quality) {
  if (eventHandler_) eventHandler_->onLastmileQuality(quality);
}

void RtcEngineNotification::onRecordingServiceStatus(int status) {
  if (eventHandler_) eventHandler_->onRecordingServiceStatus(status);
}

void RtcEngineNotification::onVendorMessage(uint32_t uid, const char* data, int length) {
  if (eventHandler_) eventHandler_->onVendorMessage(uid, data, length);
}

void RtcEngineNotification::onMediaEngineNotice1105(const char* text, int a, int b) {
  if (eventHandler_) eventHandler_->onMediaEngineNotice1105(text, a, b);
}

void RtcEngineNotification::onMediaEngineNotice1107(const char* text, int a, int b) {
  if (eventHandler_) eventHandler_->onMediaEngineNotice1107(text, a, b);
}

void RtcEngineNotification::onAudioVolumeIndication(const AudioVolumeInfo* speakers, uint32_t count, int totalVolume) {
  if (eventHandler_) eventHandler_->onAudioVolumeIndication(speakers, count, totalVolume);
}

}  // namespace sorvan
