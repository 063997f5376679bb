#pragma once

#include <atomic>

#include "commons/queue/async_call_queue.h"
#include "engine/api/command_proxy.h"
#include "engine/api/rtc_engine_controller.h"

namespace sorvan {

// The way from the application's threads to an engine context: the proxies, their queues, and the controller at the
// far end. It is made and destroyed while the context's loop is not running; in between any thread may use it.
class CommandChannel {
 public:
  explicit CommandChannel(EngineContext& context);

  // False when the system had no room for a queue.
  bool isValid() const { return apiQueue_.is_valid() && vendorQueue_.is_valid(); }

  CommandProxy& commands() { return apiProxy_; }

  // While they are enabled, vendor messages have a queue of their own, which gives way to everything else on the loop.
  // Closing it drops the messages that wait.
  CommandProxy& vendorMessages() { return vendorQueueOpen_ ? vendorProxy_ : apiProxy_; }
  void openVendorQueue() { vendorQueueOpen_ = true; }
  void closeVendorQueue();

 private:
  RtcEngineController controller_;
  async_call_queue apiQueue_;
  CommandProxy apiProxy_{apiQueue_};
  // Stands ready also while closed, since no other thread may add an event to a running loop or take one away.
  async_call_queue vendorQueue_;
  CommandProxy vendorProxy_{vendorQueue_};
  std::atomic<bool> vendorQueueOpen_ = false;
};

}  // namespace sorvan
