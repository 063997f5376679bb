#include "commons/queue/async_call_queue.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "sorvan/error_code.h"
#include "sorvan/json_wrapper.h"

namespace sorvan {

// Belongs to the waiting caller, and dies when that gives up.
struct async_call_queue::reply_slot {
  std::mutex mutex;
  std::condition_variable answered;
  std::optional<JsonWrapper> answer;
};

async_call_queue::async_call_queue(event_base* base, handler on_command)
    : queue_(base, [this, handle = std::move(on_command)](call& next) {
        current_caller_ = std::move(next.caller);
        handle(next.command);
      }) {}

int async_call_queue::push_and_wait(std::string&& command, JsonWrapper& result, int timeout_ms) {
  if (timeout_ms < 1) return push(std::move(command)) ? kOk : -kErrFailed;

  const auto slot = std::make_shared<reply_slot>();
  if (!queue_.push({std::move(command), slot})) return -kErrFailed;

  std::unique_lock lock(slot->mutex);
  slot->answered.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] { return slot->answer.has_value(); });
  if (!slot->answer) return kTimedOut;
  result = std::move(*slot->answer);
  return kOk;
}

void async_call_queue::reply(JsonWrapper& answer) {
  const auto slot = std::exchange(current_caller_, {}).lock();
  if (!slot) return;
  const std::lock_guard lock(slot->mutex);
  slot->answer = std::move(answer);
  slot->answered.notify_one();
}

}  // namespace sorvan
