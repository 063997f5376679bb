/*
 * Hands media tasks between the worker and the library's side. The queue's handler calls each
 * queued task on the event engine's loop. In the other direction a task runs in place until
 * startThread() has made a packet thread, and again once that thread is dropped.
 */
#include "media/bridge/media_lane.h"

#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"

namespace sorvan {
namespace {

constexpr uint32_t kQueueLimit = 1000;

}  // namespace

MediaLane::MediaLane(CallContext& context, const CurrentRoute& route, int priority, const char* threadName)
    : context_(context),
      route_(route),
      threadName_(threadName),
      queue_(context.context().eventEngine().base(), [](Task& task) { task(); }) {
  queue_.set_priority(priority);
  queue_.set_limit(kQueueLimit);
}

std::shared_ptr<const CallRoute> MediaLane::connectedRoute() const {
  return context_.connected() ? route_.get() : nullptr;
}

void MediaLane::toLibrary(Task task) {
  if (thread_) {
    thread_->post(std::move(task));
  } else {
    task();
  }
}

void MediaLane::startThread() {
  if (thread_ || !context_.isPacketProcessingEnabled()) return;
  auto thread = std::make_unique<async_task>(threadName_, /*start_now=*/false);
  // Stored only after a successful start, so a failed one leaves toLibrary() calling its tasks in
  // place, and a later startThread() tries again.
  if (thread->start()) thread_ = std::move(thread);
}

void MediaLane::addQueueStats(perf_counter_data& total) {
  if (perf_counter_data own; queue_.get_perf_counter(own)) total.add(own);
}

void MediaLane::addThreadStats(perf_counter_data& total) {
  if (perf_counter_data own; thread_ && thread_->get_perf_counter(own)) total.add(own);
}

}  // namespace sorvan
