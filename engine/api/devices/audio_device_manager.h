#pragma once

#include "engine/api/devices/device_manager.h"
#include "sorvan/device_managers.h"

namespace sorvan {

class AudioDeviceManager final : public IAudioDeviceManager, public DeviceManager {
 public:
  AudioDeviceManager(IRtcEngineEx& engine, int& result) : DeviceManager(engine, result) {}

  IAudioDeviceCollection* enumeratePlaybackDevices() override;
  IAudioDeviceCollection* enumerateRecordingDevices() override;

  int setPlaybackDevice(const char* id) override { return chooseDevice(kPlaybackDevices, id); }
  int getPlaybackDevice(char* id) override { return getChosenDevice(kPlaybackDevices, id); }
  int setPlaybackDeviceVolume(int volume) override;
  int getPlaybackDeviceVolume(int* volume) override;

  int setRecordingDevice(const char* id) override { return chooseDevice(kRecordingDevices, id); }
  int getRecordingDevice(char* id) override { return getChosenDevice(kRecordingDevices, id); }
  int setRecordingDeviceVolume(int volume) override;
  int getRecordingDeviceVolume(int* volume) override;

  int startPlaybackDeviceTest(const char* path) override;
  int stopPlaybackDeviceTest() override;
  int startRecordingDeviceTest(int indicationIntervalMs) override;
  int stopRecordingDeviceTest() override;

  void release() override { delete this; }

 private:
  int getVolume(const char* key, int* volume);
};

}  // namespace sorvan
