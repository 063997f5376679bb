/// @file
/// The media library's engine. media_library.h has the rules for results, threads and ending.
#pragma once

#include <cstdint>

namespace sorvan {

class IAudioEngine;
class IVideoEngine;

/// The state of the audio path. Counts run from the engine's creation and may wrap; a frame is 20 ms of sound.
struct MediaStatistics {
  int32_t recordingGlitches = 0;  ///< Count of overruns of the recording device.
  int32_t playoutGlitches = 0;    ///< Count of underruns of the playback device.
  int32_t reserved[11] = {};
  int32_t recordingLevel = 0;   ///< Of the signal, 0 to 255.
  int32_t playoutLevel = 0;     ///< Of the signal, 0 to 255.
  int32_t recordingVolume = 0;  ///< Of the device, 0 to 255.
  int32_t playoutVolume = 0;    ///< Of the device, 0 to 255.
  int32_t recordingSampleRate = 0;
  int32_t playoutSampleRate = 0;
  int32_t echoDelayMs = 0;
  int32_t echoReturnLossDb = 0;
  int32_t recordedFrames = 0;   ///< Count. From 1 to 39 a second, the application is warned of a malfunction.
  int32_t playedFrames = 0;     ///< Count. Likewise.
  int32_t processedFrames = 0;  ///< Count of frames that passed echo and noise removal.
  int32_t deviceDelayMs = 0;
  int32_t outputRoute = 0;         ///< Which output is in use, in the library's own numbering; -1 for none.
  int32_t recordingCallbacks = 0;  ///< Count of buffers that the recording device gave.
  int32_t playoutCallbacks = 0;    ///< Count of buffers that the playback device took.
  int32_t encodedFrames = 0;       ///< Count.
  int32_t decodedFrames = 0;       ///< Count.
  int32_t mixedFrames = 0;         ///< Count.
  int32_t encodeMs = 0;            ///< Count of milliseconds spent in the encoder.
  int32_t decodeMs = 0;            ///< Count of milliseconds spent in the decoders.
};
static_assert(sizeof(MediaStatistics) == 33 * sizeof(int32_t));

/// A text that the library owns until release().
class IMediaText {
 public:
  virtual void reserved0() {}
  virtual const char* text() = 0;
  virtual void reserved2() {}
  virtual void reserved3() {}
  virtual void release() = 0;

 protected:
  ~IMediaText() = default;
};

/// Implemented by SORVANRTC: hears of trouble in the library.
class IChatEngineObserver {
 public:
  /// Ignored.
  virtual void onEngineEvent(int code) = 0;
  /// Reaches the application as an error, or as a warning when `code` is one of ErrorCode's warnings.
  virtual void onError(int code) = 0;
  /// Reaches the application as a warning.
  virtual void onWarning(int code) = 0;
  /// An error that is only counted, for the call's quality report.
  virtual void onCountedError(int code) = 0;
  /// Reach the application as the events of these numbers, unless `text` is null or empty. What the arguments mean is
  /// a matter between it and the library.
  virtual void onNotice1105(const char* text, int first, int second) = 0;
  virtual void onNotice1107(const char* text, int first, int second) = 0;

 protected:
  ~IChatEngineObserver() = default;
};

/// One user's devices, codecs and call. It lives as long as a call, a preview or a device manager needs it, and may
/// carry several calls in turn. Every operation is called on the worker.
class IChatEngine {
 public:
  /// Destroys the engine and its audio and video engines. Follows terminate().
  virtual void release() = 0;
  /// The first call: brings up the audio side. `observer` lives until terminate() returns.
  virtual int init(IChatEngineObserver* observer) = 0;
  /// Brings up the video side, when video is first wanted. That may be in mid-call.
  virtual int initVideo() = 0;
  /// Stops everything and waits for the callbacks that are running. Also called after a failed init().
  virtual int terminate() = 0;
  /// Starts recording, sending and playing. Media may be delivered before this and after stopCall().
  virtual int startCall() = 0;
  /// Stops them, and waits for the packet and statistics callbacks that are running. Also called without a call.
  virtual int stopCall() = 0;
  virtual bool isCalling() = 0;
  /// Takes hints in the form of the engine profile. Every two seconds, for each remote user:
  /// `{"audioEngine":{"jitterInfo":{"jitter":<ms>, "uid":<uid>, "videoReceived":<bool>}}}`.
  virtual int setParameters(const char* json) = 0;
  virtual void reserved8() {}
  /// Null before init().
  virtual IAudioEngine* audioEngine() = 0;
  /// Null before initVideo().
  virtual IVideoEngine* videoEngine() = 0;
  virtual int getStatistics(MediaStatistics& statistics) = 0;

  /// These four set a key that begins with "che.", chosen by the type of its JSON value. The application may set any
  /// such key; media_keys.h lists those that SORVANRTC itself relies on.
  virtual int setBool(const char* key, bool value) = 0;
  virtual int setInt(const char* key, int value) = 0;
  virtual void reserved14() {}
  virtual int setString(const char* key, const char* value) = 0;
  virtual int setObject(const char* key, const char* json) = 0;
  /// Reads a key. On success `json` is its value as JSON text, which the caller releases. `arguments` is null or a
  /// text that narrows the question, such as "[2]" for the third device.
  virtual int getParameter(const char* key, const char* arguments, IMediaText*& json) = 0;
  /// 0 communication, 1 live broadcaster, 2 live audience. Follows init().
  virtual int setChannelProfile(int profile) = 0;

 protected:
  ~IChatEngine() = default;
};

}  // namespace sorvan
