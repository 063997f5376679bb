#pragma once

namespace sorvan {

/// The events as IRtcEngineEventHandlerEx::onEvent() sees them.
///
/// A payload is a u16 total length, which counts itself, and then the fields listed here, little-endian and without
/// padding. A string or a list is a u16 count and then its bytes or elements. An event that lists no fields has no
/// payload.
enum RtcEventId : int {
  kEventReserved100 = 100,
  kEventError = 101,    ///< i32 code, string text
  kEventWarning = 102,  ///< i32 code, string text

  kEventMediaEngineLoadSuccess = 1002,
  kEventCameraReady = 1005,
  kEventMediaEngineStartCallSuccess = 1006,
  kEventVideoStopped = 1007,

  kEventTransportStats = 1101,  ///< u8 1 for audio or 0 for video, u32 uid, u16 delay, u16 lost
  kEventAudioQuality = 1102,    ///< u32 uid, i32 quality, u16 delay, u16 lost
  kEventReserved1104 = 1104,
  kEventMediaEngineNotice1105 = 1105,  ///< string text, i32 a, i32 b
  kEventApiCallExecuted = 1106,        ///< string api, i32 result
  kEventMediaEngineNotice1107 = 1107,  ///< string text, i32 a, i32 b

  kEventJoinSuccess = 13001,      ///< string channel, u32 uid, i32 elapsed, u8 1 for a join or 0 for a rejoin
  kEventLeaveChannel = 13006,     ///< as kEventRtcStats
  kEventLastmileQuality = 13007,  ///< i32 quality
  kEventUserOffline = 13008,      ///< u32 uid, i32 reason
  /// u32 duration, u32 txBytes, u32 rxBytes, u16 txKbps, u16 rxKbps, i32 networkQuality, u32 0, u32 0, u32 userCount
  kEventRtcStats = 13010,
  kEventUserJoined = 13013,       ///< u32 uid, i32 elapsed
  kEventUserMuteAudio = 13014,    ///< u32 uid, u8 muted
  kEventUserMuteVideo = 13015,    ///< u32 uid, u8 muted
  kEventUserEnableVideo = 13016,  ///< u32 uid, u8 enabled

  kEventData = 14000,                     ///< string data
  kEventAudioVolumeIndication = 14001,    ///< i32 totalVolume, list of {u32 uid, u32 volume}
  kEventFirstRemoteVideoFrame = 14002,    ///< u32 uid, i32 width, i32 height, i32 elapsed
  kEventLocalVideoStats = 14003,          ///< the fields of LocalVideoStats
  kEventRemoteVideoStats = 14004,         ///< the fields of RemoteVideoStats
  kEventFirstLocalVideoFrame = 14005,     ///< i32 width, i32 height, i32 elapsed
  kEventFirstRemoteVideoDecoded = 14007,  ///< u32 uid, i32 width, i32 height, i32 elapsed
  kEventConnectionLost = 14008,
  kEventVendorMessage = 14009,  ///< u32 uid, string data
  kEventConnectionInterrupted = 14010,
  kEventRecordingServiceStatus = 14011,  ///< i32 status
};

}  // namespace sorvan
