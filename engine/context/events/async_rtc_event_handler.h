#pragma once

#include <memory>
#include <string>

#include "commons/queue/async_task.h"
#include "engine/context/events/stream_rtc_event_handler.h"

namespace sorvan {

// Moves delivery to the notification thread, so that whoever raises an event never waits for the application.
class AsyncRtcEventHandler final : public StreamRtcEventHandler {
 public:
  AsyncRtcEventHandler(IRtcEngineEventHandler* handler, bool isEx);
  ~AsyncRtcEventHandler() override;

  // False when the system had no thread to spare.
  bool isValid() const { return started_; }

  // From any thread. Takes the payload's bytes.
  bool onEvent(int eventId, std::string* payload) override;

  // The queue's figures since they were last read.
  bool getPerfCounter(perf_counter_data& out) { return task_.get_perf_counter(out); }

  // Drops the waiting events and admits no further call of the application's handler. Without `wait`, one that is
  // under way and takes its time is left to finish.
  void stop(bool wait);

  // `object` outlives this and any call that was left to finish.
  void keepAlive(std::shared_ptr<const void> object);

 private:
  async_task task_;
  const bool started_;
};

}  // namespace sorvan
