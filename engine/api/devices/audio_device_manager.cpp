#include "engine/api/devices/audio_device_manager.h"

#include "engine/api/devices/device_collection.h"
#include "engine/api/rtc_string.h"
#include "engine/context/parameters/parameter_keys.h"

namespace sorvan {
namespace {

constexpr char kPlaybackVolume[] = "che.audio.output.volume";
constexpr char kRecordingVolume[] = "che.audio.input.volume";

}  // namespace

IAudioDeviceCollection* AudioDeviceManager::enumeratePlaybackDevices() {
  return AudioDeviceCollection::enumerate(*this, kPlaybackDevices);
}

IAudioDeviceCollection* AudioDeviceManager::enumerateRecordingDevices() {
  return AudioDeviceCollection::enumerate(*this, kRecordingDevices);
}

int AudioDeviceManager::setPlaybackDeviceVolume(int volume) { return parameters_.setInt(kPlaybackVolume, volume); }

int AudioDeviceManager::getPlaybackDeviceVolume(int* volume) { return getVolume(kPlaybackVolume, volume); }

int AudioDeviceManager::setRecordingDeviceVolume(int volume) { return parameters_.setInt(kRecordingVolume, volume); }

int AudioDeviceManager::getRecordingDeviceVolume(int* volume) { return getVolume(kRecordingVolume, volume); }

int AudioDeviceManager::startPlaybackDeviceTest(const char* path) {
  ScopedString converted;
  if (parameters_.convertPath(path, converted.out()) != kOk) return -kErrInvalidArgument;
  return parameters_.setString(keys::kStartPlaybackTest, converted.c_str());
}

int AudioDeviceManager::stopPlaybackDeviceTest() {
  return parameters_.setBool("che.audio.test.stop_playback_device", true);
}

int AudioDeviceManager::startRecordingDeviceTest(int indicationIntervalMs) {
  return parameters_.setInt(keys::kStartRecordingTest, indicationIntervalMs);
}

int AudioDeviceManager::stopRecordingDeviceTest() {
  return parameters_.setBool("che.audio.test.stop_recording_device", true);
}

int AudioDeviceManager::getVolume(const char* key, int* volume) {
  if (volume == nullptr) return -kErrInvalidArgument;
  *volume = 0;
  return parameters_.getInt(key, *volume);
}

}  // namespace sorvan
