// The keys that more than one file has to spell. Those of the stored values are listed in call_parameters.h.
#pragma once

namespace sorvan::keys {

inline constexpr char kAudioMuteMe[] = "rtc.audio.mute_me";
inline constexpr char kVideoMuteMe[] = "rtc.video.mute_me";
inline constexpr char kVideoCapture[] = "rtc.video.capture";
inline constexpr char kChannelProfile[] = "rtc.channel_profile";
inline constexpr char kLastmileTest[] = "rtc.lastmile_test";
inline constexpr char kTransportVendorMessage[] = "rtc.transport_vendor_message";
inline constexpr char kVideoEnabled[] = "rtc.video.enabled";
inline constexpr char kVideoPreview[] = "rtc.video.preview";
inline constexpr char kVideoProfile[] = "rtc.video.profile";
inline constexpr char kMasterKey[] = "rtc.encryption.master_key";
inline constexpr char kRenewDynamicKey[] = "rtc.renew_dynamic_key";

// Operations of the call context.
inline constexpr char kLogFile[] = "rtc.log_file";
inline constexpr char kLogFilter[] = "rtc.log_filter";
inline constexpr char kRequestStream[] = "rtc.video.request_stream";
inline constexpr char kStartRecordingService[] = "rtc.api.start_recording_service";
inline constexpr char kStopRecordingService[] = "rtc.api.stop_recording_service";
inline constexpr char kQueryRecordingServiceStatus[] = "rtc.api.query_recording_service_status";
inline constexpr char kCallId[] = "rtc.call_id";
inline constexpr char kAddRefMediaEngine[] = "rtc.addref_media_engine";
inline constexpr char kDelRefMediaEngine[] = "rtc.delref_media_engine";

// Names a file for the media library to play.
inline constexpr char kStartPlaybackTest[] = "che.audio.test.start_playback_device";
// Opens the microphone to show its level, at the interval of milliseconds that it is given.
inline constexpr char kStartRecordingTest[] = "che.audio.test.start_recording_device";

}  // namespace sorvan::keys
