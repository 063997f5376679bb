// The half of CallContext that parameters drive: its sinks, and the keys that are operations.
#include <cmath>
#include <utility>

#include "commons/log/log_service.h"
#include "commons/util/path.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "engine/context/engine_profile.h"

namespace sorvan {
namespace {

constexpr char kConfigFileName[] = "sorvansdk.json";
constexpr int32_t kLastVideoStream = 3;
constexpr int32_t kAudienceMinPlayoutDelayMs = 2000;

// By ChannelProfile.
constexpr const char* kChannelProfileNames[] = {"free", "broadcaster", "audience"};

int setLogFile(const JsonWrapper& value) {
  std::string path;
  if (!fromJson(value, path) || path.empty()) return -kErrInvalidArgument;
  set_log_file(path, kMaxLogFileSize);
  return kOk;
}

// A mask is bits, so -1 asks for every level rather than for none: the number's low 32 bits are the mask.
uint32_t lowBits(double number) {
  constexpr double kWrap = 4294967296.0;
  const double wrapped = std::fmod(std::trunc(number), kWrap);
  return static_cast<uint32_t>(wrapped < 0 ? wrapped + kWrap : wrapped);
}

int setLogFilter(const JsonWrapper& value) {
  // A number too large for JSON's double has no bits to take.
  if (!value.isNumber() || !std::isfinite(value.getDoubleValue(0))) return -kErrInvalidArgument;
  set_log_filter(lowBits(value.getDoubleValue(0)));
  return kOk;
}

}  // namespace

void CallContext::attachToParameters() {
  sinks_ = {
      parameters_.connection.lastmileTest.setSink([this](bool on) { onLastmileTest(on); }),
      parameters_.video.profile.setSink([this](int32_t id) { onVideoProfile(id); }),
      parameters_.video.preview.setSink([this](bool start) { onPreview(start); }),
      parameters_.video.enabled.setSink([this](bool enable) { onVideoEnabled(enable); }),
      parameters_.session.channelProfile.setSink([this](int32_t profile) { onChannelProfile(profile); }),
  };
  context().getParameterRegistry().setFallbackHandler(this);
}

void CallContext::detachFromParameters() {
  sinks_.clear();
  context().getParameterRegistry().setFallbackHandler(nullptr);
}

bool CallContext::loadConfigFile(const std::string& configDir) {
  JsonWrapper config;
  if (!config.readFromFile(joinPath(configDir, kConfigFileName))) return false;
  context().getParameterRegistry().setParameters(config, ParameterSource::configFile);
  return true;
}

int CallContext::set(const std::string& key, const JsonWrapper& value) {
  if (key == keys::kLogFile) return setLogFile(value);
  if (key == keys::kLogFilter) return setLogFilter(value);
  if (key == keys::kRequestStream) return requestStream(value);
  if (key == keys::kQueryRecordingServiceStatus && value.getBooleanValue(false)) return queryRecordingStatus();
  if (const std::string text = value.getStringValue(""); !text.empty()) {
    if (key == keys::kStartRecordingService) return startRecording(text);
    if (key == keys::kStopRecordingService) return stopRecording(text);
  }
  return -kErrInvalidArgument;
}

int CallContext::get(const std::string& key, const char* /*args*/, JsonWrapper& out) {
  if (key == keys::kCallId) {
    out = toJson(sessionId());
  } else if (key == keys::kAddRefMediaEngine) {
    ++lentMediaEngineRefs_;
    addRefMediaEngine();
    out = toJson(kOk);
  } else if (key == keys::kDelRefMediaEngine) {
    releaseLentMediaEngine();
    out = toJson(kOk);
  } else {
    return -kErrInvalidArgument;
  }
  return kOk;
}

int CallContext::requestStream(const JsonWrapper& request) {
  if (!request.isNumber("stream")) return -kErrInvalidArgument;
  const uint32_t uid = request.getUintValue("uid", 0);
  const int32_t stream = request.getIntValue("stream", -1);
  if (uid == 0 || stream < 0 || stream > kLastVideoStream) return -kErrInvalidArgument;
  switchRemoteVideoStream(uid, stream);
  return kOk;
}

void CallContext::releaseLentMediaEngine() {
  if (lentMediaEngineRefs_ > 0) {
    --lentMediaEngineRefs_;
  } else if (mediaEngineRefs_ > 0) {
    log(LogLevel::warning, "ignoring delRef of media engine without an addRef");
    return;
  }
  releaseMediaEngine();
}

void CallContext::onLastmileTest(bool on) {
  const int result = setLastmileTest(on);
  notification().onApiCallExecuted(on ? "rtc.api.enable_network_test" : "rtc.api.disable_network_test", result);
}

void CallContext::onVideoProfile(int32_t id) {
  notification().onApiCallExecuted("rtc.api.set_video_profile", applyVideoProfile(id));
}

void CallContext::onPreview(bool start) {
  const char* verb = start ? "start" : "stop";
  if (!isIdle()) {
    log(LogLevel::error, "API call failed to %s video preview due to not in idle mode", verb);
    return;
  }
  log(LogLevel::info, "API call to %s video preview", verb);
  const bool wasHolding = std::exchange(previewHoldsMediaEngine_, start);
  if (start && !wasHolding) addRefMediaEngine();
  if (!start && wasHolding) releaseMediaEngine();
  if (mediaEngineRefs_ > 0) signals_.videoEnabled.emit(start);
  notification().onApiCallExecuted(start ? "rtc.api.start_preview" : "rtc.api.stop_preview", kOk);
}

void CallContext::onVideoEnabled(bool enable) {
  log(LogLevel::info, "API call to %s video", enable ? "enable" : "disable");
  if (isInCall() || parameters_.video.preview.value()) signals_.videoEnabled.emit(enable);
  notification().onApiCallExecuted(enable ? "rtc.api.enable_video" : "rtc.api.disable_video", kOk);
}

void CallContext::onChannelProfile(int32_t profile) {
  if (profile < kChannelProfileFree || profile > kChannelProfileAudience) return;
  const bool isAudience = profile == kChannelProfileAudience;
  muteLocalMedia(isAudience);
  parameters_.audio.codec.setValue("");
  parameters_.audio.minPlayoutDelay.setValue(isAudience ? kAudienceMinPlayoutDelayMs : kDefaultMinPlayoutDelayMs);

  const JsonWrapper& current = context().getProfile();
  context().setProfile(isLiveBroadcasting() ? withLiveBroadcasting(current, isAudience)
                                            : withoutLiveBroadcasting(current));
  log(LogLevel::info, "set channel profile to %s", kChannelProfileNames[profile]);
}

void CallContext::muteLocalMedia(bool mute) {
  parameters_.audio.muteMe.setValue(mute);
  parameters_.video.muteMe.setValue(mute);
}

}  // namespace sorvan
