#include "engine/api/devices/device_manager.h"

#include <cstdio>

#include "commons/util/c_string.h"
#include "commons/util/format.h"
#include "engine/api/rtc_string.h"
#include "engine/context/parameters/parameter_keys.h"
#include "sorvan/device_managers.h"
#include "sorvan/json_wrapper.h"

namespace sorvan {
namespace {

// The media engine describes a device as [index, "id", "name"].
constexpr int kIdElement = 1;
constexpr int kNameElement = 2;

void copyText(const char* text, char* buffer) { std::snprintf(buffer, kDeviceTextSize, "%s", text); }

int takeMediaEngine(IRtcEngineParameter& parameters) {
  int answer = kErrFailed;
  const int result = parameters.getInt(keys::kAddRefMediaEngine, answer);
  return result != kOk ? result : answer;
}

}  // namespace

int DeviceEntry::copyTo(char* nameBuffer, char* idBuffer) const {
  if (nameBuffer == nullptr || idBuffer == nullptr) return -kErrInvalidArgument;
  copyText(name.c_str(), nameBuffer);
  copyText(id.c_str(), idBuffer);
  return kOk;
}

DeviceManager::DeviceManager(IRtcEngineEx& engine, int& result) : parameters_(engine) {
  result = takeMediaEngine(parameters_);
  holdsMediaEngine_ = result == kOk;
}

DeviceManager::~DeviceManager() {
  int answer = 0;
  if (holdsMediaEngine_) parameters_.getInt(keys::kDelRefMediaEngine, answer);
}

std::optional<std::vector<DeviceEntry>> DeviceManager::listDevices(const DeviceKind& kind) {
  ScopedString text;
  if (parameters_.getArray(kind.list, text.out()) != kOk) return std::nullopt;
  const JsonWrapper list(text.c_str());
  const int count = list.getArraySize();
  if (count == 0) return std::nullopt;

  std::vector<DeviceEntry> devices;
  for (int index = 0; index < count; ++index) {
    const JsonWrapper device = list.getArray(index);
    const char* id = device.getStringValue(kIdElement, nullptr);
    const char* name = device.getStringValue(kNameElement, nullptr);
    if (!is_null_or_empty(id)) devices.push_back({.index = index, .name = or_empty(name), .id = id});
  }
  return devices;
}

int DeviceManager::describeDevice(const DeviceKind& kind, int index, char* name, char* id) {
  ScopedString text;
  const int result = parameters_.getArray(kind.nameByIndex, format("[%d]", index).c_str(), text.out());
  if (result != kOk) return result;
  const JsonWrapper device(text.c_str());
  if (!device.isString(kIdElement) || !device.isString(kNameElement)) return -kErrFailed;
  const DeviceEntry entry{index, device.getStringValue(kNameElement, ""), device.getStringValue(kIdElement, "")};
  return entry.copyTo(name, id);
}

int DeviceManager::getChosenDevice(const DeviceKind& kind, char* id) {
  if (id == nullptr) return -kErrInvalidArgument;
  ScopedString text;
  const int result = parameters_.getString(kind.chosen, text.out());
  if (!is_null_or_empty(text.c_str())) copyText(text.c_str(), id);
  return result;
}

}  // namespace sorvan
