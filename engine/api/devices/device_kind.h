#pragma once

namespace sorvan {

// The media parameters through which one kind of device is reached.
struct DeviceKind {
  const char* list;
  const char* count;
  const char* nameByIndex;
  const char* choose;
  const char* chosen;
};

inline constexpr DeviceKind kPlaybackDevices{.list = "che.audio.enum_playback",
                                             .count = "che.audio.get_playback_device_count",
                                             .nameByIndex = "che.audio.get_playback_device_name",
                                             .choose = "che.audio.set_playback_device",
                                             .chosen = "che.audio.get_playback_device"};

inline constexpr DeviceKind kRecordingDevices{.list = "che.audio.enum_recording",
                                              .count = "che.audio.get_recording_device_count",
                                              .nameByIndex = "che.audio.get_recording_device_name",
                                              .choose = "che.audio.set_recording_device",
                                              .chosen = "che.audio.get_recording_device"};

inline constexpr DeviceKind kCameras{.list = "che.video.local.enum_camera",
                                     .count = "che.video.local.get_camera_count",
                                     .nameByIndex = "che.video.local.get_camera_name",
                                     .choose = "che.video.local.camera_id",
                                     .chosen = "che.video.local.get_camera_id"};

}  // namespace sorvan
