#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "sorvan/event_handler_ex.h"

namespace sorvan {

// Turns packed events back into calls of the application's handler, one at a time, until it is closed.
class EventDeliverer {
 public:
  EventDeliverer(IRtcEngineEventHandler* handler, bool isEx) : handler_(handler), isEx_(isEx) {}

  IRtcEngineEventHandler* handler() const { return handler_; }
  bool isEx() const { return isEx_; }

  // False without a handler, and for an event that is unknown or cut short.
  bool deliver(int eventId, std::string* payload);

  // From any thread. No call of the handler is admitted after this, not even the second one of an event under way.
  // One that was admitted before gets a moment to return.
  void close();

  // `object` lives as long as this does, and so until the last delivery has ended.
  void keepAlive(std::shared_ptr<const void> object) { kept_ = std::move(object); }

  // An operation of the extended interface is skipped for a plain handler. A skipped one gives zero.
  template <class Result, class Handler, class... Parameters, class... Arguments>
  Result call(Result (Handler::*operation)(Parameters...), const Arguments&... arguments) {
    if (std::is_same_v<Handler, IRtcEngineEventHandlerEx> && !isEx_) return Result();
    const Admission admission(*this);
    return admission.granted ? (static_cast<Handler*>(handler_)->*operation)(arguments...) : Result();
  }

 private:
  // Marks a call as under way, without holding the lock through it.
  struct Admission {
    explicit Admission(EventDeliverer& owner);
    ~Admission();

    EventDeliverer& deliverer;
    bool granted;
  };

  IRtcEngineEventHandler* const handler_;
  const bool isEx_;
  std::shared_ptr<const void> kept_;

  std::mutex mutex_;
  std::condition_variable callReturned_;
  bool calling_ = false;
  bool closed_ = false;
};

}  // namespace sorvan
