#pragma once

#include <functional>
#include <future>
#include <thread>

#include "commons/queue/async_queue.h"
#include "standins/services/local_service.h"

namespace sorvan::standin {

// A LocalService on a thread of its own, for programs that run on the real clock.
class ServiceThread {
 public:
  // Sets the SORVAN_* variables of this process, so that every engine initialized from now on comes here. No other
  // thread may be reading the environment.
  explicit ServiceThread(ServerCounts counts = {});
  ~ServiceThread();

  // Calls `visitor` with the LocalService, on its thread, and gives back what it returns or throws.
  auto visit(auto visitor) {
    std::packaged_task<decltype(visitor(service_))()> task([&] { return visitor(service_); });
    auto result = task.get_future();
    visits_.push(Visit([task = std::move(task)]() mutable { task(); }));
    return result.get();
  }

  // For servers of one's own, which are made and destroyed during a visit.
  event_engine& loop() { return loop_; }

 private:
  using Visit = std::packaged_task<void()>;

  event_engine loop_;
  LocalService service_;
  async_queue<Visit> visits_;
  std::thread thread_;
};

}  // namespace sorvan::standin
