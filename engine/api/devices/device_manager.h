#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/api/devices/device_kind.h"
#include "engine/api/rtc_engine_parameter_impl.h"

namespace sorvan {

struct DeviceEntry {
  int index = 0;  // in the media engine's list
  std::string name;
  std::string id;

  // Into two buffers of kDeviceTextSize bytes.
  int copyTo(char* nameBuffer, char* idBuffer) const;
};

// What the audio and the video manager share: a reference on the media engine, and the operations that every kind of
// device has.
class DeviceManager {
 public:
  DeviceManager(const DeviceManager&) = delete;
  DeviceManager& operator=(const DeviceManager&) = delete;

  // The devices that have an id. Nothing when the list is empty or cannot be read.
  std::optional<std::vector<DeviceEntry>> listDevices(const DeviceKind& kind);
  int countDevices(const DeviceKind& kind, int& count) { return parameters_.getInt(kind.count, count); }
  int describeDevice(const DeviceKind& kind, int index, char* name, char* id);

  int chooseDevice(const DeviceKind& kind, const char* id) { return parameters_.setString(kind.choose, id); }
  int getChosenDevice(const DeviceKind& kind, char* id);

  int setParameters(const char* parameters) { return parameters_.setParameters(parameters); }

 protected:
  // Unless `result` becomes 0, there is no media engine and the manager is of no use.
  DeviceManager(IRtcEngineEx& engine, int& result);
  ~DeviceManager();

  RtcEngineParameterImpl parameters_;

 private:
  bool holdsMediaEngine_;
};

}  // namespace sorvan
