/// Listing, choosing and testing the machine's audio and video devices.
///
/// A manager comes from IRtcEngine::queryInterface() and keeps the media engine loaded while it lives, so it works
/// outside a call too. Release a collection before its manager, and a manager before the engine.
///
/// Each operation sets or reads one media parameter, with the threads, the results and the events of
/// IRtcEngineParameter: reading waits for the worker thread, and the verdict on a change follows as
/// onApiCallExecuted().
#pragma once

namespace sorvan {

/// The size of a buffer for a device's name or id. A longer text is cut, and there is always a terminator.
inline constexpr int kDeviceTextSize = 128;

/// The playback or the recording devices, as they were when they were listed.
class IAudioDeviceCollection {
 public:
  /// How many there are. Like getDevice(), it answers at once.
  virtual int getCount() = 0;
  /// Copies one's name and id. Returns -kErrInvalidArgument unless `index` is at least 0 and below getCount().
  virtual int getDevice(int index, char name[kDeviceTextSize], char id[kDeviceTextSize]) = 0;
  /// Chooses the device for playback or for recording, whichever this collection lists.
  virtual int setDevice(const char* id) = 0;
  /// Ends this object.
  virtual void release() = 0;

 protected:
  ~IAudioDeviceCollection() = default;
};

class IAudioDeviceManager {
 public:
  /// These give a collection that the caller releases, or null when there is no device.
  virtual IAudioDeviceCollection* enumeratePlaybackDevices() = 0;
  virtual IAudioDeviceCollection* enumerateRecordingDevices() = 0;

  /// Chooses the playback device by an id from the collection. Outcome: "che.audio.set_playback_device".
  virtual int setPlaybackDevice(const char* id) = 0;
  /// Copies the chosen one's id. Leaves `id` alone when none is chosen or the read fails.
  virtual int getPlaybackDevice(char id[kDeviceTextSize]) = 0;
  /// From 0 to 255. Outcome: "che.audio.output.volume".
  virtual int setPlaybackDeviceVolume(int volume) = 0;
  /// Stores 0 when the read fails.
  virtual int getPlaybackDeviceVolume(int* volume) = 0;

  /// The same four for recording. Outcome: "che.audio.set_recording_device", "che.audio.input.volume".
  virtual int setRecordingDevice(const char* id) = 0;
  virtual int getRecordingDevice(char id[kDeviceTextSize]) = 0;
  virtual int setRecordingDeviceVolume(int volume) = 0;
  virtual int getRecordingDeviceVolume(int* volume) = 0;

  /// Plays the sound file at `path` on the playback device.
  /// Outcome: "che.audio.test.start_playback_device", "che.audio.test.stop_playback_device".
  virtual int startPlaybackDeviceTest(const char* path) = 0;
  virtual int stopPlaybackDeviceTest() = 0;

  /// Has the media library listen to the recording device and raise onAudioVolumeIndication() at that interval.
  /// Outcome: "che.audio.test.start_recording_device", "che.audio.test.stop_recording_device".
  virtual int startRecordingDeviceTest(int indicationIntervalMs) = 0;
  virtual int stopRecordingDeviceTest() = 0;

  /// Ends this object and lets go of the media engine, for which it waits for the worker thread.
  virtual void release() = 0;

 protected:
  ~IAudioDeviceManager() = default;
};

/// The cameras, as they were when they were listed.
class IVideoDeviceCollection {
 public:
  /// How many there are. Like getDevice(), it answers at once.
  virtual int getCount() = 0;
  /// Copies one's name and id. Returns -kErrInvalidArgument unless `index` is at least 0 and below getCount().
  virtual int getDevice(int index, char name[kDeviceTextSize], char id[kDeviceTextSize]) = 0;
  /// Chooses the camera.
  virtual int setDevice(const char* id) = 0;
  /// Ends this object.
  virtual void release() = 0;

 protected:
  ~IVideoDeviceCollection() = default;
};

class IVideoDeviceManager {
 public:
  /// Gives a collection that the caller releases, or null when there is no camera.
  virtual IVideoDeviceCollection* enumerateVideoDevices() = 0;

  /// Chooses the camera by an id from the collection. Outcome: "che.video.local.camera_id".
  virtual int setDevice(const char* id) = 0;
  /// Copies the chosen one's id. Leaves `id` alone when none is chosen or the read fails.
  virtual int getDevice(char id[kDeviceTextSize]) = 0;

  /// Enables video and starts the preview in the window `view`. Outcome: as IRtcEngine::startPreview().
  virtual int startDeviceTest(void* view) = 0;
  /// Stops the preview. Video stays enabled. Outcome: as IRtcEngine::stopPreview().
  virtual int stopDeviceTest() = 0;

  /// Ends this object and lets go of the media engine, for which it waits for the worker thread.
  virtual void release() = 0;

 protected:
  ~IVideoDeviceManager() = default;
};

}  // namespace sorvan
