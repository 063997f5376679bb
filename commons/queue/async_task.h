#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "commons/queue/perf_counter.h"

namespace sorvan {

// A named thread that runs posted tasks one at a time, in post order. An exception from a task is logged and ends
// there. Starting, stopping and destroying are for one thread at a time, which may be the task's own.
class async_task {
 public:
  using task = std::function<void()>;

  // A post that finds more tasks than this waiting drops the oldest.
  static constexpr size_t kLimit = 1000;

  explicit async_task(std::string name, bool start_now = true);
  // Stops and joins.
  ~async_task();

  async_task(const async_task&) = delete;
  async_task& operator=(const async_task&) = delete;

  // Begins afresh, without the tasks that waited, unless it runs already. False when the system has no thread to give.
  bool start();

  // The running task finishes and the waiting ones never run. With `join` this waits for the thread, unless it is
  // called on that thread.
  void stop(bool join);

  // From any thread.
  void post(task work);
  // Drops the waiting tasks, and the figures.
  void clear();
  // The figures since the last call, in which a task dropped at the limit counts as processed. Always true.
  bool get_perf_counter(perf_counter_data& out);

 private:
  class thread_data;

  // Shared with the thread, which may outlive this handle.
  std::shared_ptr<thread_data> data_;
  std::thread thread_;
};

}  // namespace sorvan
