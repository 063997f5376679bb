#include "engine/api/rtc_engine.h"

#include <cstring>
#include <utility>

#include "commons/log/log.h"
#include "commons/util/c_string.h"
#include "engine/api/channel_name.h"
#include "engine/api/devices/audio_device_manager.h"
#include "engine/api/devices/video_device_manager.h"
#include "engine/api/error_description.h"
#include "engine/api/quality_report_url.h"
#include "engine/api/rtc_engine_parameter_impl.h"
#include "engine/api/rtc_string.h"
#include "engine/api/running_engine.h"
#include "engine/api/without_throwing.h"
#include "engine/context/parameters/parameter_keys.h"
#include "engine/context/version.h"
#include "media/bridge/chat_engine_library.h"

namespace sorvan {
namespace {

constexpr int kGetParametersTimeoutMs = 10'000;
constexpr int kGetProfileTimeoutMs = 3'000;
constexpr int kRatingOfAProblem = -1;

bool isValidMessage(const char* data, size_t length) {
  return data != nullptr && length > 0 && length <= kMaxMessageLength;
}

template <class Interface, class Manager>
int makeDeviceManager(IRtcEngineEx& engine, void*& out) {
  int result = kOk;
  auto manager = std::make_unique<Manager>(engine, result);
  if (result == kOk) out = static_cast<Interface*>(manager.release());
  return result;
}

int findInterface(IRtcEngineEx& engine, int id, void*& out) {
  switch (id) {
    case kAudioDeviceManagerId: return makeDeviceManager<IAudioDeviceManager, AudioDeviceManager>(engine, out);
    case kVideoDeviceManagerId: return makeDeviceManager<IVideoDeviceManager, VideoDeviceManager>(engine, out);
    case kEngineParameterId: out = static_cast<IRtcEngineParameter*>(new RtcEngineParameterImpl(engine)); return kOk;
    case kRtcEngineExId: out = &engine; return kOk;
    default: return -kErrInvalidArgument;
  }
}

}  // namespace

int RtcEngine::queryInterface(int id, void** out) {
  if (out == nullptr) return -kErrInvalidArgument;
  return withoutThrowing([&] { return findInterface(*this, id, *out); });
}

const char* RtcEngine::getVersion(int* build) { return getSdkVersion(build); }

const char* RtcEngine::getErrorDescription(int code) { return sorvan::getErrorDescription(code); }

int RtcEngine::joinChannel(const char* channelKey, const char* channelName, const char* info, uint32_t uid) {
  if (channelKey == nullptr) {
    const auto running = running_.enter();
    if (!running) return -kErrNotInitialized;
    if (running->context().vendorKey().empty()) {
      log(LogLevel::error, "API call to join: Invalid vendor key");
      return -kErrInvalidArgument;
    }
  }
  if (!isValidChannelName(or_empty(channelName))) {
    log(LogLevel::error, "API call to join: Invalid channel name");
    return -kErrInvalidChannelName;
  }
  log(LogLevel::info, "API call to join channel '%s' uid %u, SDK ver %s build %d", channelName, uid, kSdkVersion.text,
      kSdkVersion.build);
  return whileRunning(
      [&](auto& running) { return running.commands().joinChannel(channelKey, channelName, info, uid); });
}

int RtcEngine::leaveChannel() {
  log(LogLevel::info, "API call to leave channel");
  return whileRunning([](auto& running) { return running.commands().leaveChannel(); });
}

int RtcEngine::renewDynamicKey(const char* channelKey) {
  if (channelKey == nullptr) return -kErrInvalidArgument;
  // The key is a secret; its length is not.
  log(LogLevel::info, "API call to renewDynamicKey %d", static_cast<int>(std::strlen(channelKey)));
  return parameters().setString(keys::kRenewDynamicKey, channelKey);
}

int RtcEngine::setChannelProfile(int profile) {
  if (profile < kChannelProfileFree || profile > kChannelProfileAudience) return -kErrInvalidArgument;
  log(LogLevel::info, "API call to setChannelProfile %d", profile);
  return parameters().setInt(keys::kChannelProfile, profile);
}

int RtcEngine::startEchoTest() {
  log(LogLevel::info, "API call to start echo test");
  return whileRunning([](auto& running) { return running.commands().startEchoTest(); });
}

int RtcEngine::stopEchoTest() {
  log(LogLevel::info, "API call to stop echo test");
  return whileRunning([](auto& running) { return running.commands().stopEchoTest(); });
}

int RtcEngine::enableNetworkTest() {
  log(LogLevel::info, "API call to enable network test");
  return parameters().setBool(keys::kLastmileTest, true);
}

int RtcEngine::disableNetworkTest() {
  log(LogLevel::info, "API call to disable network test");
  return parameters().setBool(keys::kLastmileTest, false);
}

int RtcEngine::enableVideo() {
  log(LogLevel::info, "API call to enable video");
  return parameters().setBool(keys::kVideoEnabled, true);
}

int RtcEngine::disableVideo() {
  log(LogLevel::info, "API call to disable video");
  return parameters().setBool(keys::kVideoEnabled, false);
}

int RtcEngine::startPreview() {
  log(LogLevel::info, "API call to start preview");
  return parameters().setBool(keys::kVideoPreview, true);
}

int RtcEngine::stopPreview() {
  log(LogLevel::info, "API call to stop preview");
  return parameters().setBool(keys::kVideoPreview, false);
}

int RtcEngine::setVideoProfile(int profile) {
  log(LogLevel::info, "API call to setVideoProfile %d", profile);
  return parameters().setInt(keys::kVideoProfile, profile);
}

int RtcEngine::setupRemoteVideo(const VideoCanvas& canvas) {
  if (canvas.uid == 0) return -kErrInvalidArgument;
  log(LogLevel::info, "API call to setupRemoteVideo uid %u", canvas.uid);
  return setVideoCanvas(canvas);
}

int RtcEngine::setupLocalVideo(const VideoCanvas& canvas) {
  log(LogLevel::info, "API call to setupLocalVideo %p", canvas.view);
  VideoCanvas local = canvas;
  local.uid = 0;
  return setVideoCanvas(local);
}

int RtcEngine::getCallId(IString** callId) {
  if (callId == nullptr) return -kErrInvalidArgument;
  ScopedString text;
  if (const int result = parameters().getString(keys::kCallId, text.out()); result != kOk) return result;
  if (is_null_or_empty(text.c_str())) return -kErrFailed;
  // What the application held before is released with `text`.
  std::swap(*callId, *text.out());
  return kOk;
}

int RtcEngine::rate(const char* callId, int rating, const char* description) {
  if (is_null_or_empty(callId)) {
    log(LogLevel::error, "API call failed rate() due to callId is invalid");
    return -kErrInvalidArgument;
  }
  log(LogLevel::info, "API call to rate: callId='%s' rating=%d", callId, rating);
  return whileRunning([&](auto& running) { return running.commands().callRate(callId, rating, description); });
}

int RtcEngine::reportCallProblem(const char* callId, const char* description) {
  return rate(callId, kRatingOfAProblem, description);
}

int RtcEngine::registerPacketObserver(IPacketObserver* observer) {
  return whileRunning([&](auto& running) {
    running.context().setPacketObserver(observer);
    return kOk;
  });
}

int RtcEngine::setVideoRenderFactory(void* factory) { return ChatEngineLibrary::setVideoRenderFactory(factory); }

int RtcEngine::setEncryptionSecret(const char* secret) {
  log(LogLevel::info, "API call to enable built-in encryption");
  return parameters().setString(keys::kMasterKey, or_empty(secret));
}

int RtcEngine::setVideoCanvas(const VideoCanvas& canvas) {
  ChatEngineLibrary::userManagerPendingView(canvas.priv, canvas.view, canvas.uid);
  return whileRunning([&](auto& running) { return running.commands().setVideoCanvas(canvas); });
}

int RtcEngine::setParameters(const char* parameters) {
  if (parameters == nullptr) return -kErrInvalidArgument;
  return whileRunning([&](auto& running) { return running.commands().setParameters(parameters); });
}

int RtcEngine::getParameters(const char* keys, JsonWrapper& result) {
  if (keys == nullptr) return -kErrInvalidArgument;
  return whileRunning(
      [&](auto& running) { return running.commands().getParameters(keys, result, kGetParametersTimeoutMs); });
}

int RtcEngine::setProfile(const char* profile, bool merge) {
  if (profile == nullptr) return -kErrInvalidArgument;
  return whileRunning([&](auto& running) { return running.commands().setProfile(profile, merge); });
}

int RtcEngine::getProfile(JsonWrapper& result) {
  return whileRunning([&](auto& running) { return running.commands().getProfile(result, kGetProfileTimeoutMs); });
}

int RtcEngine::setNetworkInfo(const network_info_t& info) {
  return whileRunning([&](auto& running) { return running.commands().setNetworkInfo(info); });
}

int RtcEngine::enableVendorMessage() {
  log(LogLevel::info, "API call to enable vendor message");
  return whileRunning([this](auto& running) {
    running.channel().openVendorQueue();
    return parameters().setBool(keys::kTransportVendorMessage, true);
  });
}

int RtcEngine::disableVendorMessage() {
  log(LogLevel::info, "API call to disable vendor message");
  return whileRunning([this](auto& running) {
    const int result = parameters().setBool(keys::kTransportVendorMessage, false);
    running.channel().closeVendorQueue();
    return result;
  });
}

int RtcEngine::sendVendorMessage(const char* data, size_t length) {
  if (!isValidMessage(data, length)) return -kErrInvalidArgument;
  return whileRunning(
      [&](auto& running) { return running.channel().vendorMessages().sendVendorMessage(data, length); });
}

int RtcEngine::sendReportMessage(const char* data, size_t length, int reserved) {
  if (!isValidMessage(data, length)) return -kErrInvalidArgument;
  return whileRunning([&](auto& running) { return running.commands().sendReportMessage(data, length, reserved); });
}

int RtcEngine::queryVideoProfile(int id, VideoProfile& profile) {
  return whileRunning(
      [&](auto& running) { return running.context().getVideoProfile(id, profile) ? kOk : -kErrInvalidArgument; });
}

EngineContext* RtcEngine::getEngineContext() {
  const auto running = running_.enter();
  return running ? &running->context() : nullptr;
}

int RtcEngine::makeQualityReportUrl(const char* channelName, uint32_t listener, uint32_t speaker, int format,
                                    IString** url) {
  return whileRunning([&](auto& running) {
    if (url == nullptr) return -kErrInvalidArgument;
    const QualityReportPage page{.host = running.context().settings().reportWebHost,
                                 .vendorKey = running.context().vendorKey(),
                                 .channelName = channelName,
                                 .listener = listener,
                                 .speaker = speaker,
                                 .format = format};
    std::string address;
    const int result = formatQualityReportUrl(page, address);
    if (result == kOk) RtcString::store(std::move(address), *url);
    return result;
  });
}

const char* RtcEngine::getInfoString() { return "Unknown"; }

int RtcEngine::reportWebAgentVideoStats(const WebAgentVideoStats& stats) {
  return whileRunning([&](auto& running) { return running.commands().reportWebAgentVideoStats(stats); });
}

void RtcEngine::writeLog(int level, const char* message) {
  if (message != nullptr) log(static_cast<LogLevel>(level), "%s", message);
}

RtcEngineParameterImpl RtcEngine::parameters() { return RtcEngineParameterImpl(*this); }

}  // namespace sorvan
