#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "commons/time/event_timer.h"

namespace sorvan {

class CallContext;

// Keeps the call's `connected` flag, and tells the application when the connection is interrupted and when it is lost.
class LinkState {
 public:
  // `onHeartbeat` runs every few seconds while the call is connected.
  LinkState(CallContext& call, std::function<void()> onHeartbeat);

  // The connection counts as lost unless a link comes up in time. A wait that is under way goes on.
  void awaitConnection();

  void onConnected();
  // The last link is gone; `code` says why.
  void onDisconnected(int32_t code);

  bool wasEverConnected() const { return wasEverConnected_; }

 private:
  void onWaitedInVain();

  CallContext& call_;
  std::function<void()> onHeartbeat_;
  bool wasEverConnected_ = false;
  std::unique_ptr<event_timer> heartbeatTimer_;
  std::unique_ptr<event_timer> connectionLostTimer_;
};

}  // namespace sorvan
