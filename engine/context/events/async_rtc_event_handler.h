#pragma once

#include <string>

#include "commons/queue/async_task.h"
#include "engine/context/events/stream_rtc_event_handler.h"

namespace sorvan {

// Moves delivery to the notification thread, so that whoever raises an event never waits for the application.
class AsyncRtcEventHandler final : public StreamRtcEventHandler {
 public:
  AsyncRtcEventHandler(IRtcEngineEventHandler* handler, bool isEx);
  ~AsyncRtcEventHandler() override;

  // From any thread. Takes the payload's bytes.
  bool onEvent(int eventId, std::string* payload) override;

  // The queue's figures since they were last read.
  bool getPerfCounter(perf_counter_data& out) { return task_.get_perf_counter(out); }

  // Drops the waiting events; no call of the application's handler begins afterwards. One that is under way is waited
  // for, or else left to finish.
  void stop(bool wait);

 private:
  async_task task_;
};

}  // namespace sorvan
