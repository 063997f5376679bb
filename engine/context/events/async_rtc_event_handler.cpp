/*
 * Queues each event, with its bytes, for the notification thread, where the shared deliverer turns
 * it into calls of the handler. Stopping closes the deliverer before it touches the queue.
 */
#include "engine/context/events/async_rtc_event_handler.h"

#include <utility>

#include "engine/context/events/event_deliverer.h"

namespace sorvan {

AsyncRtcEventHandler::AsyncRtcEventHandler(IRtcEngineEventHandler* handler, bool isEx)
    : StreamRtcEventHandler(handler, isEx),
      task_("RtcEngineNotificationThread", /*start_now=*/false),
      started_(task_.start()) {}

AsyncRtcEventHandler::~AsyncRtcEventHandler() { stop(/*wait=*/false); }

bool AsyncRtcEventHandler::onEvent(int eventId, std::string* payload) {
  // Leaves the caller's string empty. A null payload and an empty one look alike from here on, and
  // both are delivered as null.
  std::string bytes = payload != nullptr ? std::exchange(*payload, {}) : "";
  task_.post([deliverer = deliverer_, eventId, bytes = std::move(bytes)]() mutable {
    deliverer->deliver(eventId, bytes.empty() ? nullptr : &bytes);
  });
  return true;
}

void AsyncRtcEventHandler::stop(bool wait) {
  // Closing comes first: an event already taken from the queue is beyond clear(), and only the
  // closed deliverer keeps it from the handler.
  deliverer_->close();
  task_.clear();
  task_.stop(wait);
}

void AsyncRtcEventHandler::keepAlive(std::shared_ptr<const void> object) { deliverer_->keepAlive(std::move(object)); }

}  // namespace sorvan
