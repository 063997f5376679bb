#pragma once

#include <utility>
#include <vector>

#include "engine/api/devices/device_manager.h"
#include "engine/api/without_throwing.h"
#include "sorvan/device_managers.h"

namespace sorvan {

// A snapshot of the devices of one kind. Its manager outlives it.
template <class Interface>
class DeviceCollection final : public Interface {
 public:
  // For the application to release. Null when there is no device.
  static Interface* enumerate(DeviceManager& manager, const DeviceKind& kind) {
    const auto make = [&]() -> Interface* {
      auto devices = manager.listDevices(kind);
      return devices ? new DeviceCollection(manager, kind, std::move(*devices)) : nullptr;
    };
    return withoutThrowing(make, static_cast<Interface*>(nullptr));
  }

  int getCount() override { return static_cast<int>(devices_.size()); }

  int getDevice(int index, char* name, char* id) override {
    if (index < 0 || index >= getCount()) return -kErrInvalidArgument;
    return devices_[index].copyTo(name, id);
  }

  int setDevice(const char* id) override { return manager_.chooseDevice(kind_, id); }
  void release() override { delete this; }

 private:
  DeviceCollection(DeviceManager& manager, const DeviceKind& kind, std::vector<DeviceEntry> devices)
      : manager_(manager), kind_(kind), devices_(std::move(devices)) {}

  DeviceManager& manager_;
  const DeviceKind& kind_;
  std::vector<DeviceEntry> devices_;
};

using AudioDeviceCollection = DeviceCollection<IAudioDeviceCollection>;
using VideoDeviceCollection = DeviceCollection<IVideoDeviceCollection>;

}  // namespace sorvan
