#include "engine/context/call_context.h"

#include <utility>

#include "commons/log/log.h"
#include "commons/platform/uuid.h"
#include "engine/context/engine_context.h"
#include "engine/packets/commands.h"
#include "media/bridge/media_engine.h"
#include "media/call/call_manager.h"
#include "media/call/peer_manager.h"
#include "media/quality/last_mile_test.h"
#include "report/policy/policy_service.h"
#include "report/recording/recording_service.h"

namespace sorvan {
namespace {

// Enough to tell keys apart in a log.
std::string maskKey(std::string key) {
  constexpr size_t kShownAtEachEnd = 2;
  for (size_t i = kShownAtEachEnd; i + kShownAtEachEnd < key.size(); ++i) key[i] = '*';
  return key;
}

}  // namespace

CallContext::CallContext(EngineContext& context, const std::string& configDir)
    : TaskContextBase(context), parameters_(context.getParameterRegistry()) {
  attachToParameters();
  // First, since the cached policy may hold any key, and so one of the recording client's.
  recordingService_ = std::make_unique<RecordingService>(*this);
  policyService_ = std::make_unique<PolicyService>(*this, /*noApply=*/false);
  if (loadConfigFile(configDir)) policyService_->setNoApply(true);
  setLastmileTest(parameters_.connection.lastmileTest.value());
}

CallContext::~CallContext() {
  stop();
  detachFromParameters();
  recordingService_.reset();
  policyService_.reset();
  lastMileTest_.reset();
  mediaEngine_.reset();
}

int CallContext::joinChannel(const CmdJoinChannel& command) {
  if (command.channelKey.empty()) return refuse(kErrInvalidVendorKey);
  if (command.channelName.empty()) return refuse(kErrInvalidChannelName);
  if (!isIdle()) {
    log(LogLevel::error, "failed to join channel due to NOT in IDLE");
    return refuse(kErrJoinRejected);
  }
  startCall(CallState::inCall, &command);
  callManager_->joinChannel(command);
  return kOk;
}

int CallContext::leaveChannel(const CmdLeaveChannel& /*command*/) {
  if (!isInCall()) {
    log(LogLevel::error, "failed to leave channel due to NOT in CALL");
    return refuse(kErrLeaveRejected);
  }
  if (!connected()) log(LogLevel::warning, "leaving channel that was not joined yet");
  callManager_->leaveChannel();
  endCall();
  return kOk;
}

int CallContext::startEchoTest() {
  if (!isIdle()) {
    log(LogLevel::error, "failed to start echo test due to NOT in IDLE");
    return refuse(kErrRefused);
  }
  log(LogLevel::info, "***ECHO TEST BEGIN");
  startCall(CallState::echoTest, nullptr);
  callManager_->startEchoTest();
  return kOk;
}

int CallContext::stopEchoTest() {
  if (!isEchoTesting()) {
    log(LogLevel::error, "failed to stop echo test due to NOT in ECHO TEST");
    return refuse(kErrRefused);
  }
  callManager_->stopEchoTest();
  endCall();
  return kOk;
}

int CallContext::stop() {
  if (isIdle()) return -kErrInvalidArgument;
  return isInCall() ? leaveChannel({}) : stopEchoTest();
}

int CallContext::refuse(int code) {
  notification().onError(code, nullptr);
  return -code;
}

void CallContext::startCall(CallState mode, const CmdJoinChannel* command) {
  resetCallState();
  setLastmileTest(false);
  if (mode == CallState::inCall) {
    if (parameters_.session.channelProfile.value() == kChannelProfileAudience) muteLocalMedia(true);
    notification().attachCall(this);
  }
  state_ = mode;
  hasJoinCommand_ = command != nullptr;
  if (command != nullptr) {
    beginSession(*command);
  } else {
    setJoinTime(tick_ms());  // an echo test has no join command: its elapsed times count from its start
  }
  addRefMediaEngine();
  peerManager_ = std::make_unique<PeerManager>(*this);
  callManager_ = std::make_unique<CallManager>(*this, *mediaEngine_, *peerManager_);
}

void CallContext::beginSession(const CmdJoinChannel& command) {
  setJoinTime(command.joinTime);
  setChannelName(command.channelName);
  setSessionId(generate_uuid());
  setUid(command.uid);
  log(LogLevel::info, "***CALL BEGIN: key:'%s' cname:'%s' info:'%s' sid:'%s'", maskKey(context().vendorKey()).c_str(),
      channelName().c_str(), command.info.c_str(), sessionId().c_str());
}

void CallContext::endCall() {
  callManager_.reset();
  peerManager_.reset();
  releaseMediaEngine();
  resetCallState();
  if (std::exchange(state_, CallState::idle) == CallState::inCall) {
    notification().detachCall(this);
    log(LogLevel::info, "***CALL END");
  } else {
    notification().resetJoinState();
    log(LogLevel::info, "***ECHO TEST END");
  }
  parameters_.resetCallScoped();
  setLastmileTest(parameters_.connection.lastmileTest.value());
}

void CallContext::addRefMediaEngine() {
  ++mediaEngineRefs_;
  log(LogLevel::info, "addRef of media engine, ref=%d", mediaEngineRefs_);
  if (!mediaEngine_) mediaEngine_ = createMediaEngine(*this);
}

void CallContext::releaseMediaEngine() {
  --mediaEngineRefs_;
  log(LogLevel::info, "delRef of media engine, ref=%d", mediaEngineRefs_);
  if (mediaEngineRefs_ > 0) return;
  mediaEngineRefs_ = 0;
  mediaEngine_.reset();
}

int CallContext::applyVideoProfile(int32_t id) {
  VideoProfile profile;
  if (!context().getVideoProfile(id, profile)) return -kErrInvalidArgument;
  return mediaEngine_ ? mediaEngine_->setVideoProfile(id) : kOk;
}

int CallContext::setLastmileTest(bool on) {
  if (!isIdle()) {
    log(LogLevel::warning, "last mile test is requested but the engine is not under idle mode");
    return -kErrNotReady;
  }
  if (on && !lastMileTest_) {
    lastMileTest_ = std::make_unique<LastMileTest>(*this);
  } else if (!on && lastMileTest_) {
    lastCall().lastmileQuality = lastMileTest_->quality();
    lastCall().lastmileLoss = lastMileTest_->loss();
    lastMileTest_.reset();
  }
  return kOk;
}

int CallContext::startRecording(const std::string& key) { return recordingService_->start(key); }

int CallContext::stopRecording(const std::string& key) { return recordingService_->stop(key); }

int CallContext::queryRecordingStatus() { return recordingService_->queryStatus(); }

void CallContext::switchRemoteVideoStream(uint32_t uid, int32_t stream) {
  log(LogLevel::info, "[cc] request to switch user %u video stream to %d", uid, stream);
  int32_t requested = 0;
  if (peerManager_ && peerManager_->getVideoStreamType(uid, requested) && requested == stream) return;
  signals_.requestVideoStream.emit(uid, stream);
}

RtcEngineNotification& CallContext::notification() const { return context().notification(); }

CallReporter* CallContext::reporter() const { return callManager_ ? callManager_->reporter() : nullptr; }

CallStat* CallContext::callStat() const { return callManager_ ? callManager_->getCallStat() : nullptr; }

bool CallContext::isLiveBroadcasting() const {
  const int32_t profile = parameters_.session.channelProfile.value();
  return profile == kChannelProfileBroadcaster || profile == kChannelProfileAudience;
}

bool CallContext::isPacketProcessingEnabled() const {
  return context().packetObserver() != nullptr || !parameters_.session.masterKey.value().empty();
}

int32_t CallContext::getNetworkType() const { return context().networkInfo().type; }

int CallContext::preferredAddressFamily() const { return context().preferredAddressFamily(); }

bool CallContext::isIpv4Preferred() const { return preferredAddressFamily() == AF_INET; }

}  // namespace sorvan
