#include "commons/monitor/network_monitor_impl.h"

#include <utility>

#include "commons/monitor/network_query.h"
#include "commons/platform/thread.h"
#include "commons/time/clock.h"

namespace sorvan {
namespace {

constexpr uint64_t kPollIntervalMs = 2000;

}  // namespace

NetworkMonitorImpl::NetworkMonitorImpl(std::function<void(const network_info_t&)> on_change)
    : on_change_(std::move(on_change)) {
  if (watch_ && stop_event_) thread_ = try_start_thread([this] { thread_proc(); });
}

NetworkMonitorImpl::~NetworkMonitorImpl() {
  if (!thread_.joinable()) return;
  stop_event_.signal();
  thread_.join();
}

std::optional<uint64_t> NetworkMonitorImpl::poll_interval_ms(const network_info_t& info) {
  const bool is_connected = info.type != kNetworkUnknown && info.type != kNetworkDisconnected;
  if (is_connected && !info.ssid.empty() && !info.bssid.empty()) return std::nullopt;
  return kPollIntervalMs;
}

void NetworkMonitorImpl::thread_proc() {
  std::optional<uint64_t> interval_ms;
  while (await_next_look(interval_ms)) {
    const network_info_t info = get_network_info();
    interval_ms = poll_interval_ms(info);
    on_change_(info);
  }
}

bool NetworkMonitorImpl::await_next_look(std::optional<uint64_t> timeout_ms) {
  const uint64_t deadline = tick_ms() + timeout_ms.value_or(0);
  for (;;) {
    const wake_event::Cause cause = stop_event_.wait({watch_.descriptor()}, timeout_ms);
    if (cause == wake_event::Cause::signal) return false;
    if (watch_.take_changes()) return true;
    if (!timeout_ms) continue;

    // Notices of no concern to us must not put the poll off.
    const uint64_t now = tick_ms();
    if (cause == wake_event::Cause::timeout || now >= deadline) return true;
    timeout_ms = deadline - now;
  }
}

}  // namespace sorvan
