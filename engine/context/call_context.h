#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/context/call_facts.h"
#include "engine/context/call_signals.h"
#include "engine/context/parameters/call_parameters.h"
#include "engine/context/task_context.h"

namespace sorvan {

class CallManager;
class CallReporter;
class CallStat;
class LastMileTest;
class MediaEngine;
class PeerManager;
class PolicyService;
class RecordingService;
class RtcEngineNotification;
struct CmdLeaveChannel;

enum class CallState { idle, inCall, echoTest };

inline constexpr int32_t kCallContextTypeId = 2;

// The engine's call state, from the start of its service to the end. It owns what outlasts a call, and creates and
// destroys what lives for one. It also serves the keys that are operations, as the registry's fallback handler.
// Everything here runs on the worker thread.
class CallContext final : public TaskContextBase<kCallContextTypeId>, public CallFacts, private IRtcParameter {
 public:
  // Applies the cached policy, and then the configuration file of `configDir`. Where there is such a file, no later
  // policy is applied.
  CallContext(EngineContext& context, const std::string& configDir);
  // Ends whatever is running, as the application would.
  ~CallContext() override;

  // A refusal raises the error event as well, and changes nothing.
  int joinChannel(const CmdJoinChannel& command);
  int leaveChannel(const CmdLeaveChannel& command);
  int startEchoTest();
  int stopEchoTest();
  // Ends a call or an echo test.
  int stop();

  void switchRemoteVideoStream(uint32_t uid, int32_t stream);

  CallSignals& signals() { return signals_; }
  CallParameters& parameters() { return parameters_; }
  const CallParameters& parameters() const { return parameters_; }
  RtcEngineNotification& notification() const;
  // Null while nobody holds a reference to it; never during a call.
  MediaEngine* mediaEngine() const { return mediaEngine_.get(); }
  // Both null while idle.
  PeerManager* peerManager() const { return peerManager_.get(); }
  CallManager* callManager() const { return callManager_.get(); }
  // The call manager's. Null outside a channel call.
  CallReporter* reporter() const;
  CallStat* callStat() const;

  CallState state() const { return state_; }
  bool isIdle() const { return state_ == CallState::idle; }
  bool isInCall() const { return state_ == CallState::inCall; }
  bool isEchoTesting() const { return state_ == CallState::echoTest; }
  // False from the start of an echo test until the next join.
  bool hasJoinCommand() const { return hasJoinCommand_; }

  bool isLiveBroadcasting() const;
  // Whether media packets pass through the application's observer or the built-in encryption.
  bool isPacketProcessingEnabled() const;

  int32_t getNetworkType() const;
  int preferredAddressFamily() const;
  bool isIpv4Preferred() const;

 private:
  // In call_context.cpp: the course of a call, and all dealings with the components.
  int refuse(int code);
  // `command` is null for an echo test.
  void startCall(CallState mode, const CmdJoinChannel* command);
  void beginSession(const CmdJoinChannel& command);
  void endCall();
  void addRefMediaEngine();
  void releaseMediaEngine();
  int applyVideoProfile(int32_t id);
  int setLastmileTest(bool on);
  int startRecording(const std::string& key);
  int stopRecording(const std::string& key);
  int queryRecordingStatus();

  // In call_context_parameters.cpp: what parameters make it do.
  void attachToParameters();
  void detachFromParameters();
  bool loadConfigFile(const std::string& configDir);
  int set(const std::string& key, const JsonWrapper& value) override;
  int get(const std::string& key, const char* args, JsonWrapper& out) override;
  int requestStream(const JsonWrapper& request);
  void releaseLentMediaEngine();
  void onLastmileTest(bool on);
  void onVideoProfile(int32_t id);
  void onPreview(bool start);
  void onVideoEnabled(bool enable);
  void onChannelProfile(int32_t profile);
  void muteLocalMedia(bool mute);

  CallSignals signals_;
  CallParameters parameters_;
  std::vector<SinkHandle> sinks_;
  CallState state_ = CallState::idle;
  bool hasJoinCommand_ = true;

  // The media engine exists while anybody holds a reference: the running call, the preview, or those who borrowed one
  // through "rtc.addref_media_engine". They are told apart so that nobody can release another's.
  int32_t mediaEngineRefs_ = 0;
  int32_t lentMediaEngineRefs_ = 0;
  bool previewHoldsMediaEngine_ = false;
  std::unique_ptr<MediaEngine> mediaEngine_;
  std::unique_ptr<LastMileTest> lastMileTest_;  // only while idle
  std::unique_ptr<PolicyService> policyService_;
  std::unique_ptr<RecordingService> recordingService_;
  std::unique_ptr<PeerManager> peerManager_;
  std::unique_ptr<CallManager> callManager_;
};

}  // namespace sorvan
