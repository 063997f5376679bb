#pragma once

#include <cstdint>
#include <string>

#include "sorvan/event_handler.h"
#include "sorvan/event_id.h"

namespace sorvan {

/// Further events, and every event in its packed form, for a handler that is declared as extended when the engine is
/// initialized. They arrive like those of IRtcEngineEventHandler, except for the log lines.
class IRtcEngineEventHandlerEx : public IRtcEngineEventHandler {
 public:
  /// The media library's engine was made.
  virtual void onMediaEngineLoadSuccess() {}

  /// The media library has started the call.
  virtual void onMediaEngineStartCallSuccess() {}

  /// How one user's audio packets are arriving, while "rtc.transport_quality_indication" is on. `delay` is in
  /// milliseconds and includes the jitter; `lost` is in percent.
  virtual void onAudioTransportStats(uint32_t /*uid*/, uint16_t /*delay*/, uint16_t /*lost*/) {}

  /// The same for video packets.
  virtual void onVideoTransportStats(uint32_t /*uid*/, uint16_t /*delay*/, uint16_t /*lost*/) {}

  /// Reserved: the engine does not raise it.
  virtual void onDataEvent14000(const char* /*data*/, int /*length*/) {}

  /// Offers each event before its own operation is called. RtcEventId lists the ids and what `payload` holds; it is
  /// null for an event without fields. Return true to consume the event, so that nothing else is called for it.
  virtual bool onEvent(int /*eventId*/, std::string* /*payload*/) { return false; }

  /// One line of the log, while the log callback is switched on. It is no event: it has no packed form, and is called
  /// directly on whichever thread wrote the line, so possibly on several at once.
  virtual void onUnusedEvent34(int /*level*/, const char* /*text*/, int /*length*/) {}

  /// A remote user's vendor message: `length` bytes of any value.
  virtual void onVendorMessage(uint32_t /*uid*/, const char* /*data*/, int /*length*/) {}
};

}  // namespace sorvan
