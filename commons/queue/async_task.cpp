#include "commons/queue/async_task.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

#include "commons/log/log.h"
#include "commons/platform/thread.h"
#include "commons/queue/backlog.h"
#include "commons/queue/run_guarded.h"

namespace sorvan {

// Each start begins a numbered run, so that a thread that was let go does not mistake a later start for its own.
class async_task::thread_data {
 public:
  explicit thread_data(std::string name) : name_(std::move(name)) {}

  const char* name() const { return name_.c_str(); }

  uint64_t begin_run() {
    const std::lock_guard lock(mutex_);
    return current_run_ = ++runs_;
  }

  void end_run() {
    const std::lock_guard lock(mutex_);
    current_run_ = kNoRun;
    wake_.notify_all();
  }

  void run(uint64_t own_run) {
    if (!name_.empty()) set_thread_name(name());
    while (run_next_task(own_run)) finish_task();
    clear_if_stopped();
  }

  void post(task work) {
    const uint64_t now = tick_ms();
    task dropped;
    {
      const std::lock_guard lock(mutex_);
      if (tasks_.size() > kLimit) dropped = tasks_.take();
      tasks_.append(std::move(work), now);
    }
    wake_.notify_one();
  }

  void clear() {
    backlog<task>::entries dropped;
    const std::lock_guard lock(mutex_);
    dropped = tasks_.clear();
  }

  perf_counter_data collect() {
    const std::lock_guard lock(mutex_);
    return tasks_.collect();
  }

 private:
  static constexpr uint64_t kNoRun = 0;

  // False when the run has ended.
  bool run_next_task(uint64_t own_run) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [&] { return current_run_ != own_run || (!busy_ && !tasks_.empty()); });
    if (current_run_ != own_run) return false;
    const task work = tasks_.take();
    busy_ = true;
    lock.unlock();
    run_guarded(name(), work);
    return true;
  }

  void finish_task() {
    const std::lock_guard lock(mutex_);
    busy_ = false;
    wake_.notify_all();
  }

  // What waits after a new start is the new thread's.
  void clear_if_stopped() {
    backlog<task>::entries dropped;
    const std::lock_guard lock(mutex_);
    if (current_run_ == kNoRun) dropped = tasks_.clear();
  }

  const std::string name_;
  std::mutex mutex_;
  std::condition_variable wake_;
  backlog<task> tasks_;
  uint64_t runs_ = 0;
  uint64_t current_run_ = kNoRun;
  // A task is running, perhaps the last one of a thread that was let go.
  bool busy_ = false;
};

async_task::async_task(std::string name, bool start_now) : data_(std::make_shared<thread_data>(std::move(name))) {
  if (start_now) start();
}

async_task::~async_task() { stop(/*join=*/true); }

bool async_task::start() {
  if (thread_.joinable()) return true;
  data_->clear();
  thread_ = try_start_thread([data = data_, run = data_->begin_run()] { data->run(run); });
  if (thread_.joinable()) return true;
  data_->end_run();
  log(LogLevel::fatal, "Failed to start %s", data_->name());
  return false;
}

void async_task::stop(bool join) {
  std::thread thread = std::move(thread_);
  if (!thread.joinable()) return;
  data_->end_run();
  if (join && thread.get_id() != std::this_thread::get_id()) {
    thread.join();
  } else {
    thread.detach();
  }
}

void async_task::post(task work) { data_->post(std::move(work)); }

void async_task::clear() { data_->clear(); }

bool async_task::get_perf_counter(perf_counter_data& out) {
  out = data_->collect();
  return true;
}

}  // namespace sorvan
