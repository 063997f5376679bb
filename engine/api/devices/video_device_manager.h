#pragma once

#include "engine/api/devices/device_manager.h"
#include "sorvan/device_managers.h"

namespace sorvan {

class VideoDeviceManager final : public IVideoDeviceManager, public DeviceManager {
 public:
  VideoDeviceManager(IRtcEngineEx& engine, int& result) : DeviceManager(engine, result), engine_(engine) {}

  IVideoDeviceCollection* enumerateVideoDevices() override;

  int setDevice(const char* id) override { return chooseDevice(kCameras, id); }
  int getDevice(char* id) override { return getChosenDevice(kCameras, id); }
  int setDeviceByIndex(int index) { return parameters_.setInt("che.video.local.camera_index", index); }

  int startDeviceTest(void* view) override;
  int stopDeviceTest() override;

  void release() override { delete this; }

 private:
  IRtcEngineEx& engine_;
};

}  // namespace sorvan
