/// @file
/// The keys that SORVANRTC sets on a media library of its own accord (IChatEngine::setBool() and its siblings).
///
/// For the application's device managers a library also answers these, where a device is `[index, "id", "name"]`:
///
/// | key | |
/// |---|---|
/// | che.audio.enum_playback, che.audio.enum_recording, che.video.local.enum_camera | get: an array of devices |
/// | che.audio.get_playback_device_count, ..._recording_device_count, che.video.local.get_camera_count | get |
/// | che.audio.get_playback_device_name, ..._recording_device_name, che.video.local.get_camera_name | get "[index]" |
/// | che.audio.set_playback_device, che.audio.set_recording_device, che.video.local.camera_id | set: an id |
/// | che.audio.get_playback_device, che.audio.get_recording_device, che.video.local.get_camera_id | get: that id |
/// | che.video.local.camera_index | set: an index |
/// | che.audio.output.volume, che.audio.input.volume | set and get: 0 to 255 |
/// | che.audio.test.start_playback_device | set: the path of a sound file to play |
/// | che.audio.test.start_recording_device | set: the milliseconds between volume indications |
/// | che.audio.test.stop_playback_device, che.audio.test.stop_recording_device | set: true |
#pragma once

namespace sorvan::media_key {

/// Text: the name of the audio codec to send with.
inline constexpr char kAudioCodecName[] = "che.audio.codec.name";
/// The application's, and set again on each later engine. The first asks for IJitterStatistics::onVolumeIndication().
inline constexpr char kVolumeIndication[] = "che.audio.volume_indication";
inline constexpr char kRecapInterval[] = "che.audio.recap.interval";

/// Integer: how much error correction to add to the video.
inline constexpr char kSendFecLevel[] = "che.video.set_send_fec_level";
/// False: stop the camera.
inline constexpr char kLocalCapture[] = "che.video.local.capture";
/// False: stop showing the local video.
inline constexpr char kLocalRender[] = "che.video.local.render";
/// Whether captured video is sent. Set to true at the end of each call.
inline constexpr char kLocalSend[] = "che.video.local.send";
/// Integer: the uid, as its 32 bits, of a user who has left.
inline constexpr char kStopRender[] = "che.video.peer.stop_render";
/// True: stop showing every remote user.
inline constexpr char kStopAllRenders[] = "che.video.peer.stop_all_renders";

}  // namespace sorvan::media_key
