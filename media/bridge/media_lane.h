#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "commons/queue/async_queue.h"
#include "commons/queue/async_task.h"
#include "media/bridge/call_route.h"

namespace sorvan {

class CallContext;

// How one kind of media changes threads: from the library to the worker through a queue, and from the worker to the
// library through a packet thread, which keeps the call's stage off the worker.
class MediaLane {
 public:
  using Task = std::function<void()>;

  MediaLane(CallContext& context, const CurrentRoute& route, int priority, const char* threadName);

  bool isValid() const { return queue_.is_valid(); }

  // From the library's threads.

  void toWorker(Task task, uint64_t tick = 0) { queue_.push(std::move(task), tick); }
  // Null while the call has no link.
  std::shared_ptr<const CallRoute> connectedRoute() const;

  template <class Packet>
  void send(std::shared_ptr<const CallRoute> route, Packet packet, void (LocalMediaSink::*take)(Packet&)) {
    const uint64_t handOverTick = packet.ts;
    if (!route->passes(packet)) return;
    toWorker(
        [route = std::move(route), packet = std::move(packet), take]() mutable {
          if (route->sink) (route->sink->*take)(packet);
        },
        handOverTick);
  }

  // From the worker.

  // Gives `deliver` the packet itself or, with a stage or a thread on the way, a record that has taken its payload.
  // The stage is passed whether or not the thread runs.
  template <class Packet>
  void receive(Packet& packet, auto deliver) {
    const CallRoute* current = route_.onWorker();
    if (!thread_ && !(current && current->stage)) return deliver(packet);

    auto route = route_.get();
    std::string payload = std::exchange(packet.payload, {});
    Packet taken = packet;
    taken.payload = std::move(payload);
    toLibrary([route = std::move(route), taken = std::move(taken), deliver]() mutable {
      if (route && !route->passes(taken)) return;
      if (taken.payload.size() <= std::numeric_limits<uint16_t>::max()) deliver(taken);
    });
  }

  // At once, unless the packet thread runs.
  void toLibrary(Task task);

  // Only while packet processing is enabled.
  void startThread();
  void stopThread() { thread_.reset(); }
  void clearQueue() { queue_.clear(); }

  void addQueueStats(perf_counter_data& total);
  void addThreadStats(perf_counter_data& total);

 private:
  CallContext& context_;
  const CurrentRoute& route_;
  const char* threadName_;
  async_queue<Task> queue_;
  std::unique_ptr<async_task> thread_;
};

}  // namespace sorvan
