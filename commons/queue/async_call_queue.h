#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "commons/queue/async_queue.h"
#include "sorvan/json_fwd.h"

namespace sorvan {

// An async_queue of packed commands, whose callers may wait for an answer. The place for the answer travels with its
// command, so a caller receives its own answer or none, whatever becomes of the other commands.
class async_call_queue {
 public:
  using handler = std::function<void(std::string&)>;

  // What push_and_wait() returns when no answer came.
  static constexpr int kTimedOut = -138;

  async_call_queue(event_base* base, handler on_command);

  bool is_valid() const { return queue_.is_valid(); }
  void set_priority(int priority) { queue_.set_priority(priority); }
  void set_limit(uint32_t limit) { queue_.set_limit(limit); }
  bool push(std::string&& command, uint64_t enqueue_tick = 0) {
    return queue_.push({std::move(command), {}}, enqueue_tick);
  }
  void clear() { queue_.clear(); }
  bool get_perf_counter(perf_counter_data& out) { return queue_.get_perf_counter(out); }

  // From any thread but the loop's. 0 with the answer in `result`, -kErrFailed when the loop could not be woken, or
  // kTimedOut. With a time-out below 1 it only pushes.
  int push_and_wait(std::string&& command, JsonWrapper& result, int timeout_ms);

  // From the handler: moves `answer` to the caller of the command in hand, or leaves it be when none is waiting.
  void reply(JsonWrapper& answer);

 private:
  struct reply_slot;
  struct call {
    std::string command;
    std::weak_ptr<reply_slot> caller;
  };

  std::weak_ptr<reply_slot> current_caller_;
  async_queue<call> queue_;
};

}  // namespace sorvan
