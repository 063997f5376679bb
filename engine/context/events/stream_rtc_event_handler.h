#pragma once

#include <memory>
#include <string>

#include "sorvan/event_handler_ex.h"

namespace sorvan {

class EventDeliverer;

// Packs each call into an event and hands it to onEvent(), which here delivers it to the application at once.
// Packing touches no state, so any thread may raise an event.
class StreamRtcEventHandler : public IRtcEngineEventHandlerEx {
 public:
  // `handler` may be null. `isEx` says that it is an IRtcEngineEventHandlerEx.
  StreamRtcEventHandler(IRtcEngineEventHandler* handler, bool isEx);

  IRtcEngineEventHandler* getEventHandler() const;
  bool isExHandler() const;

  bool onEvent(int eventId, std::string* payload) override;

  void onJoinChannelSuccess(const char* channel, uint32_t uid, int elapsed) override;
  void onRejoinChannelSuccess(const char* channel, uint32_t uid, int elapsed) override;
  void onWarning(int code, const char* text) override;
  void onError(int code, const char* text) override;
  void onAudioQuality(uint32_t uid, int quality, uint16_t delay, uint16_t lost) override;
  void onAudioVolumeIndication(const AudioVolumeInfo* speakers, unsigned count, int totalVolume) override;
  void onLeaveChannel(const RtcStats& stats) override;
  void onRtcStats(const RtcStats& stats) override;
  void onMediaEngineNotice1105(const char* text, int a, int b) override;
  void onMediaEngineNotice1107(const char* text, int a, int b) override;
  void onLastmileQuality(int quality) override;
  void onFirstLocalVideoFrame(int width, int height, int elapsed) override;
  void onFirstRemoteVideoDecoded(uint32_t uid, int width, int height, int elapsed) override;
  void onFirstRemoteVideoFrame(uint32_t uid, int width, int height, int elapsed) override;
  void onUserJoined(uint32_t uid, int elapsed) override;
  void onUserOffline(uint32_t uid, int reason) override;
  void onUserMuteAudio(uint32_t uid, bool muted) override;
  void onUserMuteVideo(uint32_t uid, bool muted) override;
  void onUserEnableVideo(uint32_t uid, bool enabled) override;
  void onApiCallExecuted(const char* api, int result) override;
  void onLocalVideoStats(const LocalVideoStats& stats) override;
  void onRemoteVideoStats(const RemoteVideoStats& stats) override;
  void onCameraReady() override;
  void onVideoStopped() override;
  void onConnectionLost() override;
  void onConnectionInterrupted() override;
  void onRecordingServiceStatus(int status) override;
  void onMediaEngineLoadSuccess() override;
  void onMediaEngineStartCallSuccess() override;
  void onAudioTransportStats(uint32_t uid, uint16_t delay, uint16_t lost) override;
  void onVideoTransportStats(uint32_t uid, uint16_t delay, uint16_t lost) override;
  void onDataEvent14000(const char* data, int length) override;
  void onVendorMessage(uint32_t uid, const char* data, int length) override;

 protected:
  // Shared, so that a delivery on another thread can outlive this object.
  const std::shared_ptr<EventDeliverer> deliverer_;

 private:
  template <class Event>
  void raise(const Event& event);
};

}  // namespace sorvan
