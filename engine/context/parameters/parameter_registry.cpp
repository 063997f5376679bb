#include "engine/context/parameters/parameter_registry.h"

#include <strings.h>

#include <algorithm>
#include <span>

#include "commons/log/log.h"
#include "engine/context/events/rtc_engine_notification.h"
#include "engine/context/parameters/parameter_keys.h"
#include "sorvan/error_code.h"
#include "sorvan/media/media_keys.h"
#include "sorvan/rtc_engine.h"

namespace sorvan {
namespace {

constexpr const char* kSecretKeys[] = {keys::kMasterKey, keys::kRenewDynamicKey, keys::kStartRecordingService,
                                       keys::kStopRecordingService};

// Policies and relay commands are not authenticated, so whoever is on the path could choose these.
constexpr const char* kLocalOnlyKeys[] = {keys::kLogFile, keys::kMasterKey, keys::kStartPlaybackTest,
                                          keys::kStartRecordingTest};

// Values as their handlers read them: a boolean, or a number by its integer part, which is what a media library is
// handed. No text, null, array or object reads as either.
bool readsTrue(const JsonWrapper& value) {
  return value.isBoolean() ? value.getBooleanValue(false) : value.isNumber() && value.getIntValue(0) != 0;
}

bool readsFalse(const JsonWrapper& value) {
  return value.isBoolean() ? !value.getBooleanValue(true) : value.isNumber() && value.getIntValue(0) == 0;
}

bool readsAudience(const JsonWrapper& value) {
  return value.isNumber() && value.getIntValue(0) == kChannelProfileAudience;
}

// A key that turns the local microphone or camera, or what they send, on or off, and the test of a value that leaves
// it off.
struct LocalMediaSwitch {
  const char* key;
  bool (*leavesOff)(const JsonWrapper& value);
};

// The network may turn these off, never on, or whoever is on its path would hear or see the user. Only a value that
// plainly means off passes, so that no spelling which a handler might read as on slips through. A channel profile
// other than the audience's unmutes the microphone and the camera.
constexpr LocalMediaSwitch kLocalMediaSwitches[] = {
    {keys::kAudioMuteMe, readsTrue},     {keys::kVideoMuteMe, readsTrue},       {keys::kVideoEnabled, readsFalse},
    {keys::kVideoCapture, readsFalse},   {keys::kVideoPreview, readsFalse},     {media_key::kLocalCapture, readsFalse},
    {media_key::kLocalSend, readsFalse}, {keys::kChannelProfile, readsAudience}};

// JSON members are looked up without regard to case, so another spelling may well reach the same handler.
bool isSameKey(const char* key, const char* other) { return strcasecmp(key, other) == 0; }

bool isListed(const char* key, std::span<const char* const> list) {
  return std::any_of(list.begin(), list.end(), [key](const char* listed) { return isSameKey(key, listed); });
}

bool turnsLocalMediaOn(const char* key, const JsonWrapper& value) {
  return std::any_of(
      std::begin(kLocalMediaSwitches), std::end(kLocalMediaSwitches),
      [&](const LocalMediaSwitch& listed) { return isSameKey(key, listed.key) && !listed.leavesOff(value); });
}

bool isLocalOnly(const std::string& key, const JsonWrapper& value) {
  return isListed(key.c_str(), kLocalOnlyKeys) || turnsLocalMediaOn(key.c_str(), value);
}

bool keepsPending(ParameterSource source) {
  return source != ParameterSource::applicationInCall && source != ParameterSource::relay;
}

bool isApplication(ParameterSource source) {
  return source == ParameterSource::application || source == ParameterSource::applicationInCall;
}

bool isNetwork(ParameterSource source) { return source == ParameterSource::policy || source == ParameterSource::relay; }

void logWithoutSecrets(const JsonWrapper& parameters) {
  if (!is_log_enabled(LogLevel::info)) return;
  JsonWrapper mask;
  mask.setStringValue("***");
  JsonWrapper shown;
  shown.setObject();
  for (JsonWrapper member = parameters.firstChild(); member.isValid(); member = member.next()) {
    shown.addObjectItem(member.name(), (isListed(member.name(), kSecretKeys) ? mask : member).duplicate());
  }
  log(LogLevel::info, "[rp] %s", shown.toString(false).c_str());
}

}  // namespace

ParameterRegistry::ParameterRegistry(RtcEngineNotification& notification) : notification_(notification) {
  pending_.setObject();
}

void ParameterRegistry::setParameters(const std::string& text, ParameterSource source) {
  setParameters(JsonWrapper(text.c_str()), source);
}

void ParameterRegistry::setParameters(const JsonWrapper& parameters, ParameterSource source) {
  if (!parameters.isObject()) return;
  // The handlers report results of their own, which must stay unheard as well.
  const bool wasQuiet = notification_.setQuiet(!isApplication(source));
  if (isApplication(source)) logWithoutSecrets(parameters);
  for (JsonWrapper member = parameters.firstChild(); member.isValid(); member = member.next()) {
    setMember(member.name(), member, source);
  }
  notification_.setQuiet(wasQuiet);
}

void ParameterRegistry::setMember(const std::string& key, const JsonWrapper& value, ParameterSource source) {
  // Before the value can wait in pending, so that it cannot come in later either.
  if (isNetwork(source) && isLocalOnly(key, value)) {
    log(LogLevel::warning, "[rp] skipping %s, which cannot be set from the network", key.c_str());
    return;
  }
  const int result = key.empty() ? -kErrFailed : offer(key, value);
  if (result != kOk && !key.empty() && keepsPending(source)) {
    if (key.find('.') != std::string::npos) pending_.setObjectValue(key.c_str(), value);
  } else if (result != -kErrPending) {
    notification_.onApiCallExecuted(key, result);
  }
}

int ParameterRegistry::offer(const std::string& key, const JsonWrapper& value) {
  int result = -kErrFailed;
  const auto takes = [&](IRtcParameter* handler) {
    if (handler != nullptr) result = handler->set(key, value);
    return result == kOk;
  };
  return takes(findNamedHandler(key)) || takes(fallback_) || takes(findPrefixHandler(key)) ? kOk : result;
}

void ParameterRegistry::getParameters(const std::string& keys, JsonWrapper& answer) {
  const JsonWrapper requests(keys.c_str());
  if (!requests.isArray()) return;
  answer.setObject();
  for (JsonWrapper element = requests.firstChild(); element.isValid(); element = element.next()) {
    const std::string request = element.getStringValue("");
    if (!request.empty()) getMember(request, answer);
  }
}

void ParameterRegistry::getMember(const std::string& request, JsonWrapper& answer) {
  const std::string key = request.substr(0, request.find(':'));
  const size_t argsAt = key.size() + 1;
  const char* args = argsAt < request.size() ? &request[argsAt] : nullptr;

  IRtcParameter* handler = findNamedHandler(key);
  if (handler == nullptr) handler = findPrefixHandler(key);
  if (handler == nullptr) handler = fallback_;

  JsonWrapper value;
  if (handler != nullptr && handler->get(key, args, value) == kOk && value.isValid()) {
    answer.addObjectItem(key.c_str(), value.duplicate());
  }
}

bool ParameterRegistry::registerName(const std::string& key, IRtcParameter* handler) {
  return add(names_, key, handler, /*exact=*/true);
}

bool ParameterRegistry::registerPrefix(const std::string& prefix, IRtcParameter* handler) {
  return add(prefixes_, prefix, handler, /*exact=*/false);
}

bool ParameterRegistry::add(Handlers& handlers, const std::string& text, IRtcParameter* handler, bool exact) {
  if (text.empty() || handler == nullptr || !handlers.emplace(text, handler).second) return false;
  applyPending(text, *handler, exact);
  return true;
}

void ParameterRegistry::applyPending(const std::string& text, IRtcParameter& handler, bool exact) {
  // A copy, since a handler may set parameters of its own.
  const JsonWrapper waiting = pending_;
  for (JsonWrapper member = waiting.firstChild(); member.isValid(); member = member.next()) {
    const std::string key = member.name();
    const bool matches = exact ? key == text && member.isObject() : key.starts_with(text);
    if (matches && handler.set(key, member) == kOk) pending_.removeItem(key.c_str());
  }
}

IRtcParameter* ParameterRegistry::findNamedHandler(std::string_view key) const {
  const auto found = names_.find(key);
  return found == names_.end() ? nullptr : found->second;
}

IRtcParameter* ParameterRegistry::findPrefixHandler(std::string_view key) const {
  for (const auto& [prefix, handler] : prefixes_) {
    if (key.starts_with(prefix)) return handler;
  }
  return nullptr;
}

}  // namespace sorvan
