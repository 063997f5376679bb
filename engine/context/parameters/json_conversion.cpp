#include "engine/context/parameters/json_conversion.h"

#include "sorvan/json_wrapper.h"

namespace sorvan {

bool fromJson(const JsonWrapper& json, bool& out) {
  out = json.getBooleanValue(out);
  return json.isBoolean();
}

bool fromJson(const JsonWrapper& json, int32_t& out) {
  out = json.getIntValue(out);
  return json.isNumber();
}

bool fromJson(const JsonWrapper& json, uint16_t& out) {
  out = static_cast<uint16_t>(json.getIntValue(out));
  return json.isNumber();
}

bool fromJson(const JsonWrapper& json, uint32_t& out) {
  out = json.getUintValue(out);
  return json.isNumber();
}

bool fromJson(const JsonWrapper& json, std::string& out) {
  if (!json.isString()) return false;
  out = json.getStringValue("");
  return true;
}

bool fromJson(const JsonWrapper& json, JsonWrapper& out) {
  out = json;
  return true;
}

bool fromJson(const JsonWrapper& json, std::vector<std::string>& out) {
  if (!json.isArray()) return false;
  for (JsonWrapper element = json.firstChild(); element.isValid(); element = element.next()) {
    if (element.isString()) out.emplace_back(element.getStringValue(""));
  }
  return true;
}

JsonWrapper toJson(bool value) {
  JsonWrapper json;
  json.setBooleanValue(value);
  return json;
}

JsonWrapper toJson(int32_t value) {
  JsonWrapper json;
  json.setIntValue(value);
  return json;
}

JsonWrapper toJson(uint32_t value) {
  JsonWrapper json;
  json.setUintValue(value);
  return json;
}

JsonWrapper toJson(const std::string& value) {
  JsonWrapper json;
  json.setStringValue(value.c_str());
  return json;
}

JsonWrapper toJson(const JsonWrapper& value) { return value; }

JsonWrapper toJson(const std::vector<std::string>& value) {
  JsonWrapper json;
  json.setArray();
  for (const std::string& element : value) json.addStringItem(element.c_str());
  return json;
}

}  // namespace sorvan
