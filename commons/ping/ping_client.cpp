#include "commons/ping/ping_client.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "commons/event/event_engine.h"
#include "commons/ping/ping_request.h"
#include "commons/platform/thread.h"
#include "commons/platform/wake_event.h"
#include "commons/queue/async_queue.h"
#include "commons/time/clock.h"
#include "sorvan/error_code.h"

namespace sorvan {

class ping_client::prober {
 public:
  prober(event_engine& engine, result_handler on_result, int echo_timeout_ms) : echo_timeout_ms_(echo_timeout_ms) {
    if (!wake_event_ || !icmp_echo::is_available()) return;
    results_.emplace(engine.base(), [handler = std::move(on_result)](const ping_result& result) {
      if (handler) handler(result.host, result.status, result.round_trip_ms);
    });
    if (results_->is_valid()) thread_ = try_start_thread([this] { probe_thread(); });
  }

  ~prober() {
    if (!thread_.joinable()) return;
    running_ = false;
    wake_event_.signal();
    thread_.join();
  }

  void add(const std::string& host, int interval_ms, const std::string& source_ipv6) {
    const std::lock_guard lock(mutex_);
    const auto [entry, is_new] = requests_.try_emplace(host, host, source_ipv6, interval_ms, echo_timeout_ms_);
    // A cancelled entry is still here only while the wake-up of its cancellation is pending.
    if (!is_new) return entry->second.resume();
    wake_event_.signal();
  }

  void cancel(const std::string& host) {
    const std::lock_guard lock(mutex_);
    if (const auto entry = requests_.find(host); entry != requests_.end()) entry->second.cancel();
    wake_event_.signal();
  }

  void cancel_all() {
    const std::lock_guard lock(mutex_);
    for (auto& [host, request] : requests_) request.cancel();
    if (!requests_.empty()) wake_event_.signal();
  }

 private:
  struct wait_list {
    std::vector<int> descriptors;
    std::optional<uint64_t> timeout_ms;
  };

  void probe_thread() {
    set_thread_name("RtcEngineProbeThread");
    while (running_) {
      const wait_list next = schedule();
      wake_event_.wait(next.descriptors, next.timeout_ms);
    }
  }

  // Sockets are closed only here, so none goes while the thread waits on it.
  wait_list schedule() {
    const std::lock_guard lock(mutex_);
    for (auto& [host, request] : requests_) {
      if (auto result = request.advance(tick_ms())) results_->push(std::move(*result));
    }
    std::erase_if(requests_, [](const auto& entry) { return entry.second.is_over(); });

    wait_list next;
    const uint64_t now = tick_ms();
    for (const auto& [host, request] : requests_) {
      if (const auto descriptor = request.descriptor()) next.descriptors.push_back(*descriptor);
      if (const auto deadline = request.deadline()) {
        next.timeout_ms = std::min(next.timeout_ms.value_or(UINT64_MAX), std::max(*deadline, now) - now);
      }
    }
    return next;
  }

  const int echo_timeout_ms_;
  std::mutex mutex_;
  std::map<std::string, ping_request> requests_;
  std::optional<async_queue<ping_result>> results_;
  wake_event wake_event_;
  std::atomic<bool> running_ = true;
  std::thread thread_;
};

ping_client::ping_client(event_engine& engine, result_handler on_result, int echo_timeout_ms)
    : prober_(std::make_unique<prober>(engine, std::move(on_result), echo_timeout_ms)) {}

ping_client::~ping_client() = default;

int ping_client::ping(const std::string& host, int interval_ms, const std::string* source_ipv6) {
  if (host.empty()) return -kErrFailed;
  prober_->add(host, interval_ms, source_ipv6 != nullptr ? *source_ipv6 : "");
  return 0;
}

int ping_client::cancel(const std::string& host) {
  if (host.empty()) return -kErrFailed;
  prober_->cancel(host);
  return 0;
}

int ping_client::cancel_all() {
  prober_->cancel_all();
  return 0;
}

}  // namespace sorvan
