#include "engine/api/error_description.h"

#include "sorvan/error_code.h"

namespace sorvan {
namespace {

struct ErrorDescription {
  ErrorCode code;
  const char* text;
};

constexpr char kRefused[] = "request is refused";

constexpr ErrorDescription kDescriptions[] = {
    {kOk, "no error"},
    {kErrFailed, "general failure"},
    {kErrInvalidArgument, "invalid argument"},
    {kErrNotReady, "not ready"},
    {kErrNotSupported, "not supported"},
    {kErrRefused, kRefused},
    {kErrBufferTooSmall, "buffer is too small"},
    {kErrNotInitialized, "not initialized"},
    {kErrInvalidView, kRefused},
    {kErrNoPermission, "no permission"},
    {kErrTimedOut, "timed out"},
    {kErrCanceled, "request is canceled"},
    {kErrTooOften, "request is too often"},
    {kErrBindSocket, "cannot bind socket"},
    {kErrNetworkDown, "network is down"},
    {kErrNoNetworkBuffer, "network buffer is not enough"},
    {kErrInitVideo, "cannot initialize video"},
    {kErrJoinRejected, "request to join channel is rejected"},
    {kErrLeaveRejected, "request to leave channel is rejected"},
    {kErrPending, "API call is not completed yet"},
    {kErrInvalidVendorKey, "vendor key is invalid"},
    {kErrInvalidChannelName, "channel name is invalid"},
    {kErrNoAvailableChannel, "no available channel"},
    {kErrLookupChannelTimedOut, "lookup channel timed out (server no response)"},
    {kErrLookupChannelRejected, "lookup channel failed (rejected by server)"},
    {kErrOpenChannelTimedOut, "open channel timed out (server no response)"},
    {kErrOpenChannelRejected, "open channel failed (rejected by server)"},
    {kErrDynamicKeyExpired, "dynamic key is timed out"},
    {kErrLoadMediaEngine, "cannot load media engine"},
    {kErrStartCall, "media engine failed to start call"},
    {kErrStartCamera, "media engine failed to start camera"},
    {kErrStartVideoRender, "media engine failed to start video render"},
    {kErrAudioDevice, "general audio device error"},
    {kErrJavaResource, "failed to operate Java resource"},
    {kErrAudioSampleRate, "mismatch of audio sample rate"},
    {kErrInitPlayout, "failed to initialize audio playout device"},
    {kErrStartPlayout, "failed to start audio playout device"},
    {kErrStopPlayout, "failed to stop audio playout device"},
    {kErrInitRecording, "failed to initialize audio recording device"},
    {kErrStartRecording, "failed to start audio recording device"},
    {kErrStopRecording, "failed to stop audio recording device"},
    {kWarnRuntimePlayout, "runtime audio playout warning occurs"},
    {kErrRuntimePlayout, "runtime audio playout error occurs"},
    {kWarnRuntimeRecording, "runtime audio recording warning occurs"},
    {kErrRuntimeRecording, "audio recording error occurs"},
    {kErrRecordAudio, "failed to record audio"},
    {kWarnRecordedSilence, "recorded audio data is all zero"},
    {kWarnPlayoutMalfunction, "audio playout device is malfunctioning"},
    {kWarnRecordingMalfunction, "audio recording device is malfunctioning"},
};

}  // namespace

const char* getErrorDescription(int code) {
  for (const auto& description : kDescriptions) {
    if (description.code == code) return description.text;
  }
  return "";
}

}  // namespace sorvan
