#include "engine/api/rtc_engine_parameter_impl.h"

#include <algorithm>
#include <string>
#include <utility>

#include "commons/util/c_string.h"
#include "engine/api/rtc_string.h"
#include "engine/api/without_throwing.h"
#include "sorvan/json_wrapper.h"
#include "sorvan/rtc_engine_ex.h"

namespace sorvan {
namespace {

JsonWrapper own(cJSON* node) { return {node, /*owned=*/true}; }

}  // namespace

int RtcEngineParameterImpl::setBool(const char* key, bool value) { return setValue(key, own(cJSON_CreateBool(value))); }

int RtcEngineParameterImpl::setInt(const char* key, int value) { return setNumber(key, value); }

int RtcEngineParameterImpl::setUInt(const char* key, uint32_t value) { return setNumber(key, value); }

int RtcEngineParameterImpl::setNumber(const char* key, double value) {
  return setValue(key, own(cJSON_CreateNumber(value)));
}

int RtcEngineParameterImpl::setString(const char* key, const char* value) {
  if (value == nullptr) return -kErrInvalidArgument;
  return setValue(key, own(cJSON_CreateString(value)));
}

// The text is parsed by itself and to its end, so that it cannot bring further members along.
int RtcEngineParameterImpl::setObject(const char* key, const char* value) {
  return setValue(key, own(cJSON_ParseWithOpts(or_empty(value), nullptr, /*require_null_terminated=*/1)));
}

int RtcEngineParameterImpl::getBool(const char* key, const char* args, bool& value) {
  JsonWrapper json;
  const int result = getValue(key, args, &JsonWrapper::isBoolean, json);
  if (result == kOk) value = json.getBooleanValue(false);
  return result;
}

int RtcEngineParameterImpl::getInt(const char* key, const char* args, int& value) {
  JsonWrapper json;
  const int result = getValue(key, args, &JsonWrapper::isNumber, json);
  if (result == kOk) value = json.getIntValue(0);
  return result;
}

int RtcEngineParameterImpl::getUInt(const char* key, const char* args, uint32_t& value) {
  JsonWrapper json;
  const int result = getValue(key, args, &JsonWrapper::isNumber, json);
  if (result == kOk) value = json.getUintValue(0);
  return result;
}

int RtcEngineParameterImpl::getNumber(const char* key, const char* args, double& value) {
  JsonWrapper json;
  const int result = getValue(key, args, &JsonWrapper::isNumber, json);
  if (result == kOk) value = json.getDoubleValue(0);
  return result;
}

int RtcEngineParameterImpl::getString(const char* key, const char* args, IString** value) {
  return getText(key, args, &JsonWrapper::isString, value);
}

int RtcEngineParameterImpl::getObject(const char* key, const char* args, IString** value) {
  return getText(key, args, &JsonWrapper::isObject, value);
}

int RtcEngineParameterImpl::getArray(const char* key, const char* args, IString** value) {
  return getText(key, args, &JsonWrapper::isArray, value);
}

int RtcEngineParameterImpl::setParameters(const char* parameters) {
  return is_null_or_empty(parameters) ? -kErrInvalidArgument : engine_.setParameters(parameters);
}

int RtcEngineParameterImpl::setProfile(const char* profile, bool merge) {
  return is_null_or_empty(profile) ? -kErrInvalidArgument : engine_.setProfile(profile, merge);
}

int RtcEngineParameterImpl::convertPath(const char* path, IString** converted) {
  if (is_null_or_empty(path) || converted == nullptr) return -kErrInvalidArgument;
  return withoutThrowing([&] {
    std::string text = path;
    std::replace(text.begin(), text.end(), '\\', '/');
    RtcString::store(std::move(text), *converted);
    return kOk;
  });
}

int RtcEngineParameterImpl::setValue(const char* key, const JsonWrapper& value) {
  if (is_null_or_empty(key) || !value.isValid()) return -kErrInvalidArgument;
  return withoutThrowing([&] {
    JsonWrapper parameters;
    parameters.setObject();
    parameters.setObjectValue(key, value);
    return engine_.setParameters(parameters.toString().c_str());
  });
}

int RtcEngineParameterImpl::getValue(const char* key, const char* args, TypeTest isExpected, JsonWrapper& value) {
  if (key == nullptr) return -kErrInvalidArgument;
  return withoutThrowing([&]() -> int {
    JsonWrapper request;
    request.setArray();
    request.addStringItem(is_null_or_empty(args) ? key : (std::string(key) + ':' + args).c_str());

    JsonWrapper answer;
    if (const int result = engine_.getParameters(request.toString().c_str(), answer); result != kOk) return result;
    const JsonWrapper member(answer.getItem(key), /*owned=*/false);
    if (!member.isValid()) return -kErrFailed;
    if (!(member.*isExpected)()) return -kErrInvalidArgument;
    value = member;
    return kOk;
  });
}

int RtcEngineParameterImpl::getText(const char* key, const char* args, TypeTest isExpected, IString** text) {
  if (text == nullptr) return -kErrInvalidArgument;
  JsonWrapper json;
  if (const int result = getValue(key, args, isExpected, json); result != kOk) return result;
  return withoutThrowing([&] {
    RtcString::store(json.isString() ? json.getStringValue("") : json.toString(), *text);
    return kOk;
  });
}

}  // namespace sorvan
