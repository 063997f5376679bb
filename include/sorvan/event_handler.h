#pragma once

#include <cstdint>

#include "sorvan/event_records.h"

namespace sorvan {

/// What the engine tells the application. Override what you need.
///
/// Events arrive one at a time and in order on the engine's notification thread, where the engine may be called. A slow
/// handler delays only later events; beyond a thousand waiting, the oldest are dropped. Pointers and references are
/// valid during the call. `elapsed` is in milliseconds, since joinChannel() or startEchoTest() unless the event says
/// otherwise.
///
/// The engine never deletes the handler; IRtcEngine::release() says how long it has to live. An exception that leaves
/// it is logged and goes no further.
class IRtcEngineEventHandler {
 public:
  virtual ~IRtcEngineEventHandler() = default;

  /// The channel is joined. `uid` is the local user's, assigned by the service when 0 was asked for.
  virtual void onJoinChannelSuccess(const char* /*channel*/, uint32_t /*uid*/, int /*elapsed*/) {}

  /// The connection is back after onConnectionInterrupted().
  virtual void onRejoinChannelSuccess(const char* /*channel*/, uint32_t /*uid*/, int /*elapsed*/) {}

  /// Something went wrong that the engine goes on through. `code` is an ErrorCode; `text` is null when there is none.
  virtual void onWarning(int /*code*/, const char* /*text*/) {}

  /// Something failed that the application has to act on. `code` is an ErrorCode; `text` is null when there is none.
  virtual void onError(int /*code*/, const char* /*text*/) {}

  /// How one user's audio is arriving, while "rtc.audio_quality_indication" is on, as it is by default. `quality` is a
  /// Quality from excellent to very bad, `delay` in milliseconds, `lost` in percent.
  virtual void onAudioQuality(uint32_t /*uid*/, int /*quality*/, uint16_t /*delay*/, uint16_t /*lost*/) {}

  /// Who is speaking, and how loud the mix is. `speakers` is null when `count` is 0.
  virtual void onAudioVolumeIndication(const AudioVolumeInfo* /*speakers*/, unsigned /*count*/, int /*totalVolume*/) {}

  /// The call has ended, with these totals.
  virtual void onLeaveChannel(const RtcStats& /*stats*/) {}

  /// The running call's figures, at intervals. onLastmileQuality() follows with their network quality.
  virtual void onRtcStats(const RtcStats& /*stats*/) {}

  /// Two notices of the media library, passed on unchanged. Their meaning is that library's.
  virtual void onMediaEngineNotice1105(const char* /*text*/, int /*a*/, int /*b*/) {}
  virtual void onMediaEngineNotice1107(const char* /*text*/, int /*a*/, int /*b*/) {}

  /// The Quality of the local network: from the last-mile test outside a call, after each onRtcStats() within one.
  virtual void onLastmileQuality(int /*quality*/) {}

  /// The first local picture was shown. `elapsed` counts from the camera's start.
  virtual void onFirstLocalVideoFrame(int /*width*/, int /*height*/, int /*elapsed*/) {}

  /// The first picture of a remote user was decoded.
  virtual void onFirstRemoteVideoDecoded(uint32_t /*uid*/, int /*width*/, int /*height*/, int /*elapsed*/) {}

  /// The first picture of a remote user was shown.
  virtual void onFirstRemoteVideoFrame(uint32_t /*uid*/, int /*width*/, int /*height*/, int /*elapsed*/) {}

  /// A remote user appeared in the channel.
  virtual void onUserJoined(uint32_t /*uid*/, int /*elapsed*/) {}

  /// A remote user is gone, for an OfflineReason. Not raised while the local connection is down.
  virtual void onUserOffline(uint32_t /*uid*/, int /*reason*/) {}

  /// A remote user muted or unmuted its audio. This and the next two are raised in channel profile 0 only.
  virtual void onUserMuteAudio(uint32_t /*uid*/, bool /*muted*/) {}

  /// A remote user muted or unmuted its video.
  virtual void onUserMuteVideo(uint32_t /*uid*/, bool /*muted*/) {}

  /// A remote user enabled or disabled its video.
  virtual void onUserEnableVideo(uint32_t /*uid*/, bool /*enabled*/) {}

  /// A queued operation, or the setting of a parameter, was carried out. `api` is a name such as
  /// "rtc.api.join_channel", or the parameter's key; `result` is an ErrorCode, 0 for success.
  virtual void onApiCallExecuted(const char* /*api*/, int /*result*/) {}

  /// The video that is being sent, at intervals.
  virtual void onLocalVideoStats(const LocalVideoStats& /*stats*/) {}

  /// The video that is arriving, once for each remote user after onLocalVideoStats().
  virtual void onRemoteVideoStats(const RemoteVideoStats& /*stats*/) {}

  /// The camera has started.
  virtual void onCameraReady() {}

  /// Video has stopped.
  virtual void onVideoStopped() {}

  /// The connection has been down for a long while, or a join has not connected in that time. The engine keeps trying
  /// until the channel is left.
  virtual void onConnectionLost() {}

  /// The connection has just gone down. onRejoinChannelSuccess() follows when it is back.
  virtual void onConnectionInterrupted() {}

  /// The recording service's answer to a status query.
  virtual void onRecordingServiceStatus(int /*status*/) {}
};

}  // namespace sorvan
