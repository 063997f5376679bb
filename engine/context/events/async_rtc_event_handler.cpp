#include "engine/context/events/async_rtc_event_handler.h"

#include <utility>

#include "engine/context/events/event_deliverer.h"

namespace sorvan {

AsyncRtcEventHandler::AsyncRtcEventHandler(IRtcEngineEventHandler* handler, bool isEx)
    : StreamRtcEventHandler(handler, isEx), task_("RtcEngineNotificationThread") {}

AsyncRtcEventHandler::~AsyncRtcEventHandler() { stop(/*wait=*/false); }

bool AsyncRtcEventHandler::onEvent(int eventId, std::string* payload) {
  std::string bytes = payload != nullptr ? std::exchange(*payload, {}) : "";
  task_.post([deliverer = deliverer_, eventId, bytes = std::move(bytes)]() mutable {
    deliverer->deliver(eventId, bytes.empty() ? nullptr : &bytes);
  });
  return true;
}

void AsyncRtcEventHandler::stop(bool wait) {
  deliverer_->close();
  task_.clear();
  task_.stop(wait);
}

}  // namespace sorvan
