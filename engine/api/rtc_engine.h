#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "engine/api/gate.h"
#include "engine/api/log_service_share.h"
#include "engine/api/without_throwing.h"
#include "sorvan/rtc_engine_ex.h"

namespace sorvan {

class LogCallback;
class RtcEngineParameterImpl;
class RunningEngine;

// The object that the application holds. Its operations check their arguments on the calling thread, and leave
// whatever changes the engine's state to the worker thread. The interfaces document them.
class RtcEngine final : public IRtcEngineEx {
 public:
  // In rtc_engine_lifecycle.cpp.
  RtcEngine() noexcept;
  ~RtcEngine() override;
  int initialize(const RtcEngineInitParams& params) override;
  int initializeEx(const RtcEngineInitParamsEx& params) override;
  void release() override;
  void releaseAndWait() override;
  int enableLogCallback(bool enabled) override;

  int queryInterface(int id, void** out) override;
  const char* getVersion(int* build) override;
  const char* getErrorDescription(int code) override;
  int joinChannel(const char* channelKey, const char* channelName, const char* info, uint32_t uid) override;
  int leaveChannel() override;
  int renewDynamicKey(const char* channelKey) override;
  int setChannelProfile(int profile) override;
  int startEchoTest() override;
  int stopEchoTest() override;
  int enableNetworkTest() override;
  int disableNetworkTest() override;
  int enableVideo() override;
  int disableVideo() override;
  int startPreview() override;
  int stopPreview() override;
  int setVideoProfile(int profile) override;
  int setupRemoteVideo(const VideoCanvas& canvas) override;
  int setupLocalVideo(const VideoCanvas& canvas) override;
  int getCallId(IString** callId) override;
  int rate(const char* callId, int rating, const char* description) override;
  int reportCallProblem(const char* callId, const char* description) override;
  int registerPacketObserver(IPacketObserver* observer) override;
  int setVideoRenderFactory(void* factory) override;
  int setEncryptionSecret(const char* secret) override;

  int setVideoCanvas(const VideoCanvas& canvas) override;
  int setParameters(const char* parameters) override;
  int getParameters(const char* keys, JsonWrapper& result) override;
  int setProfile(const char* profile, bool merge) override;
  int getProfile(JsonWrapper& result) override;
  int setNetworkInfo(const network_info_t& info) override;
  int enableVendorMessage() override;
  int disableVendorMessage() override;
  int sendVendorMessage(const char* data, size_t length) override;
  int sendReportMessage(const char* data, size_t length, int reserved) override;
  int queryVideoProfile(int id, VideoProfile& profile) override;
  EngineContext* getEngineContext() override;
  int makeQualityReportUrl(const char* channelName, uint32_t listener, uint32_t speaker, int format,
                           IString** url) override;
  const char* getInfoString() override;
  int reportWebAgentVideoStats(const WebAgentVideoStats& stats) override;
  void writeLog(int level, const char* message) override;

 private:
  int start(const RtcEngineInitParamsEx& params);
  void stop(bool waitNotifications);
  void shutDown();
  void replaceLogCallback(std::unique_ptr<LogCallback> callback);

  RtcEngineParameterImpl parameters();

  // The result of `operation` on the running engine, which is not stopped meanwhile.
  template <class Operation>
  int whileRunning(const Operation& operation) {
    const auto running = running_.enter();
    return running ? withoutThrowing([&] { return operation(*running); }) : -kErrNotInitialized;
  }

  Gate<RunningEngine> running_;
  std::optional<LogServiceShare> logShare_;
  std::mutex logCallbackMutex_;
  std::unique_ptr<LogCallback> logCallback_;
};

}  // namespace sorvan
