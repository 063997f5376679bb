#pragma once

#include <cstdint>

#include "sorvan/error_code.h"
#include "sorvan/istring.h"
#include "sorvan/video_canvas.h"

namespace sorvan {

class IPacketObserver;
class IRtcEngineEventHandler;

/// What IRtcEngine::queryInterface() can give.
enum InterfaceId : int {
  kAudioDeviceManagerId = 1,  ///< a new IAudioDeviceManager
  kVideoDeviceManagerId = 2,  ///< a new IVideoDeviceManager
  kEngineParameterId = 3,     ///< a new IRtcEngineParameter
  kRtcEngineExId = 44221,     ///< the engine itself as IRtcEngineEx: releasing it ends the engine
};

/// The local user's part in a channel.
enum ChannelProfile : int {
  kChannelProfileFree = 0,         ///< everybody talks to everybody
  kChannelProfileBroadcaster = 1,  ///< sends to the audience of a live broadcast
  kChannelProfileAudience = 2,     ///< only receives, trading delay for smoothness
};

struct RtcEngineInitParams {
  /// Gets the events, on the engine's notification thread. Null means that none are delivered.
  IRtcEngineEventHandler* eventHandler = nullptr;
  /// Identifies the application to the service. It is copied.
  const char* vendorKey = nullptr;
};

/// An engine, which takes part in one channel at a time. A process may have several.
///
/// Results: 0 is success, and anything else a negated ErrorCode. Most operations only hand a request to the engine's
/// worker thread, where requests run in the order of their calls: 0 then means "accepted", and the outcome follows as
/// onApiCallExecuted() under the name given with the operation. Unless it says otherwise, an operation returns
/// -kErrNotInitialized before initialize(), and -kErrInvalidArgument for a null pointer that it needs or for texts
/// that come to more than 64 KiB.
///
/// Threads: any number of threads may call at once, but none during initialize() or release(). The event handler may
/// call at any time.
class IRtcEngine {
 public:
  /// Leaves the channel, stops the worker thread and destroys the engine. Never call this from a callback of the
  /// library.
  ///
  /// Events that still wait are dropped. One that is being delivered is given 50 ms, and may then outlast this call:
  /// its handler has to stay alive, and gets -kErrNotInitialized if it calls the engine. To be sure that the handler
  /// can be destroyed, use IRtcEngineEx::releaseAndWait().
  virtual void release() = 0;

  /// Starts the engine, with the configuration file "sorvansdk.json" of the current folder, and with the log and the
  /// cache in the user's data folder. Where the service lives is read from the SORVAN_* environment variables now.
  /// Returns -kErrFailed when the system cannot spare a thread or a descriptor; the call may then be repeated. On a
  /// running engine it does nothing. Outcome: "rtc.api.start_engine".
  virtual int initialize(const RtcEngineInitParams& params) = 0;

  /// Stores the interface with that InterfaceId in `*out`. A new object is the caller's to release, before the engine.
  /// Only the device managers need an initialized engine, and they wait for its worker thread.
  virtual int queryInterface(int id, void** out) = 0;

  /// As getSorvanRtcEngineVersion().
  virtual const char* getVersion(int* build) = 0;

  /// As getSorvanRtcEngineErrorDescription().
  virtual const char* getErrorDescription(int code) = 0;

  /// Joins a channel as the user `uid`; with 0 the service picks one. Without a `channelKey` the vendor key serves as
  /// one. `info` is free text for the service's records, and may be null.
  ///
  /// A channel's name has 1 to 64 printable ASCII characters, none of which is a quote, an apostrophe, an asterisk, a
  /// slash or a backslash; any other gives -kErrInvalidChannelName.
  ///
  /// Outcome: "rtc.api.join_channel", and then onJoinChannelSuccess() once a server carries the call.
  virtual int joinChannel(const char* channelKey, const char* channelName, const char* info, uint32_t uid) = 0;

  /// Ends the call, or the attempt to join. Outcome: onLeaveChannel() and "rtc.api.leave_channel".
  virtual int leaveChannel() = 0;

  /// Replaces a channel key that has expired (onError() with kErrDynamicKeyExpired) or is about to.
  /// Outcome: "rtc.renew_dynamic_key".
  virtual int renewDynamicKey(const char* channelKey) = 0;

  /// Chooses the ChannelProfile of the calls that follow. Outcome: "rtc.channel_profile".
  virtual int setChannelProfile(int profile) = 0;

  /// Sends the microphone's sound to a server and plays what comes back, to try devices and network outside a call.
  /// Outcome: "rtc.api.start_echo_test", "rtc.api.stop_echo_test".
  virtual int startEchoTest() = 0;
  virtual int stopEchoTest() = 0;

  /// Probes the network whenever no call is running, and reports through onLastmileQuality().
  /// Outcome: "rtc.api.enable_network_test", "rtc.api.disable_network_test".
  virtual int enableNetworkTest() = 0;
  virtual int disableNetworkTest() = 0;

  /// Switches video on or off, before a call or during one. Outcome: "rtc.api.enable_video", "rtc.api.disable_video".
  virtual int enableVideo() = 0;
  virtual int disableVideo() = 0;

  /// Shows the camera in the local view. Ignored during a call.
  /// Outcome: "rtc.api.start_preview", "rtc.api.stop_preview".
  virtual int startPreview() = 0;
  virtual int stopPreview() = 0;

  /// Chooses the size, frame rate and bitrate of the local video; IRtcEngineEx::queryVideoProfile() tells what an id
  /// stands for. Outcome: "rtc.api.set_video_profile".
  virtual int setVideoProfile(int profile) = 0;

  /// Binds the video of the remote user `canvas.uid`, which must not be 0, to a window.
  /// Outcome: "rtc.api.set_video_canvas".
  virtual int setupRemoteVideo(const VideoCanvas& canvas) = 0;

  /// The same for the local video, whatever `canvas.uid` holds.
  virtual int setupLocalVideo(const VideoCanvas& canvas) = 0;

  /// Gives the id of the running call, for rate() and reportCallProblem(). It waits for the worker thread, and returns
  /// -kErrFailed outside a call.
  virtual int getCallId(IString** callId) = 0;

  /// Sends the user's rating of a call to the service, during the call or after it. `description` may be null.
  /// Outcome: "rtc.api.rate".
  virtual int rate(const char* callId, int rating, const char* description) = 0;

  /// As rate(), for a complaint without a rating.
  virtual int reportCallProblem(const char* callId, const char* description) = 0;

  /// Sets the observer of the calls that follow; null removes it. It must outlive every call that started with it.
  virtual int registerPacketObserver(IPacketObserver* observer) = 0;

  /// Hands the media library a maker of renderers, of a type that the media library defines. Returns -kErrFailed
  /// when it takes none or is not loaded; the first initialize() in the process, of any engine, loads it.
  virtual int setVideoRenderFactory(void* factory) = 0;

  /// Encrypts the audio and video of the next call with a key derived from the vendor key, the channel's name and
  /// `secret`, all of which its users must share. A null or empty `secret` turns that off, and so does the end of each
  /// call.
  /// Outcome: "rtc.encryption.master_key".
  virtual int setEncryptionSecret(const char* secret) = 0;

 protected:
  ~IRtcEngine() = default;
};

}  // namespace sorvan

/// The library's only exports. They may be called from any thread at any time.
extern "C" {

/// Makes an engine that does nothing until it is initialized. Null when there is no memory for it.
[[gnu::visibility("default")]] sorvan::IRtcEngine* createSorvanRtcEngine();

/// The library's version, as a static text. Its build number goes to `build`, unless that is null.
[[gnu::visibility("default")]] const char* getSorvanRtcEngineVersion(int* build);

/// The static text of an ErrorCode; empty when it has none. Negate an operation's result before you ask.
[[gnu::visibility("default")]] const char* getSorvanRtcEngineErrorDescription(int code);
}
