/*
 * Turns link changes into the call's connected flag, a heartbeat and the notices to the
 * application. While connected, only the heartbeat timer runs; after a disconnect, only the timer
 * that waits for a connection.
 */
#include "media/call/link_state.h"

#include <utility>

#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"

namespace sorvan {
namespace {

constexpr uint64_t kHeartbeatMs = 3000;

}  // namespace

LinkState::LinkState(CallContext& call, std::function<void()> onHeartbeat)
    : call_(call), onHeartbeat_(std::move(onHeartbeat)) {}

void LinkState::awaitConnection() {
  const int32_t periodMs = call_.parameters().connection.connectionLostPeriod.value();
  // A period of zero or less means that loss is never reported.
  if (periodMs <= 0 || connectionLostTimer_) return;
  connectionLostTimer_ = call_.context().eventEngine().create_timer([this] { onWaitedInVain(); }, periodMs);
}

void LinkState::onConnected() {
  call_.setConnected(true);
  wasEverConnected_ = true;
  connectionLostTimer_.reset();
  if (!heartbeatTimer_) heartbeatTimer_ = call_.context().eventEngine().create_timer(onHeartbeat_, kHeartbeatMs);
}

void LinkState::onDisconnected(int32_t code) {
  // Read before the flag is cleared, so repeated failures report one interruption.
  const bool wasConnected = call_.connected();
  call_.setConnected(false);
  // A link that was closed on purpose is no news to the application.
  if (wasConnected && code != kErrCanceled) call_.notification().onConnectionInterrupted();
  heartbeatTimer_.reset();
  awaitConnection();
}

void LinkState::onWaitedInVain() {
  // Stops the timer, and lets a later awaitConnection() start a new wait.
  connectionLostTimer_.reset();
  call_.notification().onConnectionLost();
}

}  // namespace sorvan
