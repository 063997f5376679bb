#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "sorvan/json_fwd.h"
#include "sorvan/rtc_engine.h"

namespace sorvan {

class EngineContext;
struct network_info_t;
struct VideoProfile;

/// The most bytes in a vendor message or a report message.
inline constexpr size_t kMaxMessageLength = 1200;

/// The forms of the page that IRtcEngineEx::makeQualityReportUrl() points to.
enum QualityReportFormat : int {
  kQualityReportData = 0,
  kQualityReportHtml = 1,
};

struct RtcEngineInitParamsEx {
  /// Gets the events, on the engine's notification thread. Null means that none are delivered.
  IRtcEngineEventHandler* eventHandler = nullptr;
  /// True when `eventHandler` is an IRtcEngineEventHandlerEx.
  bool isExHandler = false;
  /// Identifies the application to the service. It is copied.
  const char* vendorKey = nullptr;
  int reserved = 0;
  /// Unless empty, replaces the system's description of this device, by which its media profile is found.
  std::string deviceId;
  /// The folder of the configuration file "sorvansdk.json". It counts only together with `dataDir`.
  std::string configDir;
  /// The folder of the log "sorvansdk.log" and of the cache. It counts only together with `configDir`.
  std::string dataDir;
};

/// What a gateway to web clients has measured of one peer's video. The engine reports the figures as they are.
struct WebAgentVideoStats {
  uint32_t uid = 0;
  int stat1 = 0;
  int stat2 = 0;
  int stat3 = 0;
  int stat4 = 0;
};

/// The rest of an engine's operations, from IRtcEngine::queryInterface(kRtcEngineExId). What IRtcEngine says of
/// results and threads holds here too.
class IRtcEngineEx : public IRtcEngine {
 public:
  /// Use release() or releaseAndWait().
  virtual ~IRtcEngineEx() = default;

  /// As release(), but returns only when the handler has returned from its last event, so that it may be destroyed at
  /// once. Hold no lock that the handler takes.
  virtual void releaseAndWait() = 0;

  /// As initialize(), with an extended handler, a device id or folders of the application's choice.
  virtual int initializeEx(const RtcEngineInitParamsEx& params) = 0;

  /// Binds the video of `canvas.uid`, local or remote, to a window. Outcome: "rtc.api.set_video_canvas".
  virtual int setVideoCanvas(const VideoCanvas& canvas) = 0;

  /// Sets the members of a JSON object as named parameters, in order. A text that is no such object is ignored.
  /// Outcome: one for each key, as IRtcEngineParameter describes.
  virtual int setParameters(const char* parameters) = 0;

  /// Reads the parameters named in a JSON array into the object `result`, leaving out those that nobody answers.
  /// "key:text" passes an argument. It waits for the worker thread, for ten seconds at most (-kErrTimedOut).
  /// Include "sorvan/json_wrapper.h" and link cJSON to call this or getProfile().
  virtual int getParameters(const char* keys, JsonWrapper& result) = 0;

  /// Replaces the engine profile, the JSON document with which the media engine is made, or merges a document into
  /// it. An empty text without `merge` removes it. Outcome: "rtc.api.set_profile", with kErrInvalidArgument and no
  /// change when the text does not parse.
  virtual int setProfile(const char* profile, bool merge) = 0;

  /// Copies the engine profile into `result`. It waits for the worker thread, for three seconds at most.
  virtual int getProfile(JsonWrapper& result) = 0;

  /// Tells the engine what network it is on. It watches for changes by itself, so this is for hosts that know better.
  virtual int setNetworkInfo(const network_info_t& info) = 0;

  /// Lets the calls that follow carry vendor messages. Disabling drops those that still wait to be sent.
  /// Outcome: "rtc.transport_vendor_message".
  virtual int enableVendorMessage() = 0;
  virtual int disableVendorMessage() = 0;

  /// Sends 1 to kMaxMessageLength bytes to the other users of the channel, whose extended handlers get
  /// onVendorMessage(). Delivery is not guaranteed, and outside a call the message is dropped.
  virtual int sendVendorMessage(const char* data, size_t length) = 0;

  /// Sends a ready-made record of 1 to kMaxMessageLength bytes to the report service.
  /// Outcome: "rtc.api.send_report_message".
  virtual int sendReportMessage(const char* data, size_t length, int reserved) = 0;

  /// Tells what a video profile's id stands for on this device; -kErrInvalidArgument for an unknown one.
  virtual int queryVideoProfile(int id, VideoProfile& profile) = 0;

  /// The engine's inner state, opaque to applications. Null when the engine is not initialized.
  virtual EngineContext* getEngineContext() = 0;

  /// Passes each line of the process's log to the extended handler, on the thread that writes it; that may be the
  /// worker thread, so the handler must not wait for the engine there. A plain handler gives -kErrInvalidArgument.
  /// Of several engines, only the last to enable it gets the lines. Disabling needs no initialization, and waits for
  /// the lines that other threads are passing.
  virtual int enableLogCallback(bool enabled) = 0;

  /// Gives the address of the web page that shows how `listener`, which must not be 0, heard `speaker` (0 for
  /// everybody) in a channel. `format` is a QualityReportFormat. Returns -kErrFailed when the address is too long.
  virtual int makeQualityReportUrl(const char* channelName, uint32_t listener, uint32_t speaker, int format,
                                   IString** url) = 0;

  /// Always "Unknown". It needs no initialization.
  virtual const char* getInfoString() = 0;

  /// Sends the figures to the report service. Outside a call they are dropped.
  virtual int reportWebAgentVideoStats(const WebAgentVideoStats& stats) = 0;

  /// Writes `message` as it stands, cut to 255 characters, to the process's log, provided that `level` (1 information,
  /// 2 warning, 4 error, 8 serious failure) shares a bit with the parameter "rtc.log_filter". It needs no
  /// initialization.
  virtual void writeLog(int level, const char* message) = 0;
};

}  // namespace sorvan
