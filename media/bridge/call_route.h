#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "commons/queue/run_guarded.h"
#include "media/bridge/media_engine.h"
#include "media/packets/packet_observer_filter.h"

namespace sorvan {

// The way of one call's packets. A packet keeps hold of the route on which it set out, so it can neither miss that
// call's stage nor turn up in the next call.
struct CallRoute {
  // From any thread. A stage that throws has not passed the packet.
  bool passes(auto& packet) const {
    bool passed = !stage;
    if (stage) run_guarded("packet stage", [&] { passed = stage->filter(packet) == kPassPacket; });
    return passed;
  }

  // A local payload, with room for what the stage adds.
  void fill(std::string& payload, const void* data, size_t length) const {
    payload.reserve(length + (stage ? stage->payloadGrowth : 0));
    payload.assign(static_cast<const char*>(data), length);
  }

  LocalMediaSink* sink;  // the worker's; null once the call has ended
  const std::shared_ptr<IPacketObserverFilter> stage;
};

// The worker opens and closes; any thread gets.
class CurrentRoute {
 public:
  void open(LocalMediaSink& sink, std::shared_ptr<IPacketObserverFilter> stage) {
    replace(std::make_shared<CallRoute>(CallRoute{&sink, std::move(stage)}));
  }

  void close() { replace(nullptr); }

  // Null between calls.
  std::shared_ptr<const CallRoute> get() const {
    const std::lock_guard lock(mutex_);
    return route_;
  }

  // The same, for a look on the worker: since no other thread changes the route, it needs neither the lock nor a hold.
  const CallRoute* onWorker() const { return route_.get(); }

 private:
  void replace(std::shared_ptr<CallRoute> route) {
    if (route_) route_->sink = nullptr;
    const std::lock_guard lock(mutex_);
    route_.swap(route);
  }

  mutable std::mutex mutex_;
  std::shared_ptr<CallRoute> route_;
};

}  // namespace sorvan
