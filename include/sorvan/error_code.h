#pragma once

namespace sorvan {

/// What went wrong. An operation returns the negated code; an event carries the code itself.
/// getSorvanRtcEngineErrorDescription() gives a code's text.
enum ErrorCode : int {
  kOk = 0,
  kErrFailed = 1,
  kErrInvalidArgument = 2,
  kErrNotReady = 3,
  kErrNotSupported = 4,
  kErrRefused = 5,
  kErrBufferTooSmall = 6,
  kErrNotInitialized = 7,
  kErrInvalidView = 8,
  kErrNoPermission = 9,
  kErrTimedOut = 10,
  kErrCanceled = 11,
  kErrTooOften = 12,
  kErrBindSocket = 13,
  kErrNetworkDown = 14,
  kErrNoNetworkBuffer = 15,
  kErrInitVideo = 16,
  kErrJoinRejected = 17,
  kErrLeaveRejected = 18,
  /// No failure: the request was accepted, and its outcome follows as an event.
  kErrPending = 20,

  // From the directory and the relay servers.
  kErrInvalidVendorKey = 101,
  kErrInvalidChannelName = 102,
  kErrNoAvailableChannel = 103,
  kErrLookupChannelTimedOut = 104,
  kErrLookupChannelRejected = 105,
  kErrOpenChannelTimedOut = 106,
  kErrOpenChannelRejected = 107,
  kErrDynamicKeyExpired = 109,
  kErrInvalidDynamicKey = 110,

  // From the media library and its devices.
  kErrLoadMediaEngine = 1001,
  kErrStartCall = 1002,
  kErrStartCamera = 1003,
  kErrStartVideoRender = 1004,
  kErrAudioDevice = 1005,
  kErrJavaResource = 1006,
  kErrAudioSampleRate = 1007,
  kErrInitPlayout = 1008,
  kErrStartPlayout = 1009,
  kErrStopPlayout = 1010,
  kErrInitRecording = 1011,
  kErrStartRecording = 1012,
  kErrStopRecording = 1013,
  kWarnRuntimePlayout = 1014,
  kErrRuntimePlayout = 1015,
  kWarnRuntimeRecording = 1016,
  kErrRuntimeRecording = 1017,
  kErrRecordAudio = 1018,
  kWarnRecordedSilence = 1019,
  kWarnPlayoutMalfunction = 1020,
  kWarnRecordingMalfunction = 1021,
  kErrCameraNotAuthorized = 1501,
};

}  // namespace sorvan
