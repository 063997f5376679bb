#include "engine/api/devices/video_device_manager.h"

#include "engine/api/devices/device_collection.h"
#include "sorvan/rtc_engine_ex.h"

namespace sorvan {

IVideoDeviceCollection* VideoDeviceManager::enumerateVideoDevices() {
  return VideoDeviceCollection::enumerate(*this, kCameras);
}

int VideoDeviceManager::startDeviceTest(void* view) {
  constexpr int kTestRenderMode = 1;
  engine_.enableVideo();
  engine_.setupLocalVideo({.view = view, .renderMode = kTestRenderMode});
  return engine_.startPreview();
}

int VideoDeviceManager::stopDeviceTest() { return engine_.stopPreview(); }

}  // namespace sorvan
