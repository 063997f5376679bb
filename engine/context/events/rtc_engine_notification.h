#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "commons/signal/has_slots.h"
#include "sorvan/event_records.h"

namespace sorvan {

class AsyncRtcEventHandler;
class CallContext;
class IRtcEngineEventHandler;
class ITaskContext;
struct KavcEventData;
struct KavEventData;
struct PAudioReport_v4;
struct perf_counter_data;
struct PVideoStats;
struct simple_receive_stat_data;

// The engine's one way of telling the application something: decides whether it is to hear of it, and queues the event
// for the notification thread. Every operation returns at once, and is the worker thread's unless it says otherwise.
class RtcEngineNotification : public sigslot::has_slots {
 public:
  // Without a handler there is no thread, and nothing is delivered.
  RtcEngineNotification(IRtcEngineEventHandler* handler, bool isEx);
  // Like stop(false).
  ~RtcEngineNotification() override;

  // False when there is a handler, but the system had no thread for it.
  bool isValid() const;

  // Listens to a call context for as long as that lives; any other task context is ignored.
  void attachTaskContext(ITaskContext* context);
  void detachTaskContext(ITaskContext* context);

  // Listens to the users and the media of a channel call.
  void attachCall(CallContext* call);
  void detachCall(CallContext* call);

  // The next success is a first join again.
  void resetJoinState() { joinState_ = JoinState::none; }

  // While quiet, results of API calls are not reported. Returns the previous setting.
  bool setQuiet(bool quiet) { return std::exchange(quiet_, quiet); }

  // Is told the code of every warning, and of every error while the call is connected, with or without a handler.
  // Whoever sets one clears it before going.
  void setErrorCodeSink(std::function<void(int code)> sink) { errorCodeSink_ = std::move(sink); }

  // From the thread that stops the engine. Ends delivery; with `wait`, a call of the handler that is under way has
  // returned when this does.
  void stop(bool wait);
  // From that thread too. Holds on to `object` for as long as the handler may be running.
  void keepAliveForHandler(std::shared_ptr<const void> object);

  // From any thread.
  IRtcEngineEventHandler* getEventHandler() const;
  bool isExHandler() const;

  // The figures of the notification queue since they were last read; false without a handler.
  bool getQueuePerfCounter(perf_counter_data& out);

  // `result` may have either sign.
  void onApiCallExecuted(const std::string& api, int result);
  void onError(int code, const char* text = nullptr);
  void onWarning(int code, const char* text = nullptr);
  void onMediaEngineEvent(int code, const char* text = nullptr);
  void onRemoteFirstFrameDecoded(uint32_t uid, int width, int height, int elapsed);
  void onConnectionInterrupted();
  void onConnectionLost();
  void onLeaveChannel(const RtcStats& stats);
  void onRtcStats(const RtcStats& stats);
  void onLastmileQuality(int quality);
  void onRecordingServiceStatus(int status);
  void onVendorMessage(uint32_t uid, const char* data, int length);

  // From any thread, since the media library calls on its own.
  void onMediaEngineNotice1105(const char* text, int a, int b);
  void onMediaEngineNotice1107(const char* text, int a, int b);
  void onAudioVolumeIndication(const AudioVolumeInfo* speakers, uint32_t count, int totalVolume);
  void ignoreMediaEngineEvent(int /*code*/) {}

  // What EngineContext::notify() says has no event, so the application never hears it.
  void notify(int /*code*/, const char* /*text*/) {}

 private:
  enum class JoinState { none, joined, rejoined, interrupted };

  bool isConnected() const;

  void onJoined(int linkId);
  void onKavcEvent(const KavcEventData& event);
  void onKavEvent(const KavEventData& event);
  void onAudioReport(const PAudioReport_v4& report);
  void onTransportStats(bool audio, uint32_t uid, const simple_receive_stat_data& stats);
  void onVideoStats(const PVideoStats& stats);
  void onFirstVideoFrame(bool local, uint32_t uid, int width, int height, int elapsed);
  void onUserJoined(uint32_t uid, int elapsed);
  void onUserOffline(uint32_t uid, int reason);
  void onUserMuteAudio(uint32_t uid, bool muted);
  void onUserMuteVideo(uint32_t uid, bool muted);
  void onUserEnableVideo(uint32_t uid, bool enabled);

  // Never replaced, and all that other threads read.
  const std::unique_ptr<AsyncRtcEventHandler> eventHandler_;
  JoinState joinState_ = JoinState::none;
  bool quiet_ = false;
  CallContext* callContext_ = nullptr;
  std::function<void(int)> errorCodeSink_;
};

}  // namespace sorvan
