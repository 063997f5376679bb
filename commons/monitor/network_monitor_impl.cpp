#include "commons/monitor/network_monitor_impl.h"

#include <utility>

#include "commons/monitor/network_query.h"
#include "commons/platform/thread.h"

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
  std::optional<uint64_t> timeout_ms;
  for (;;) {
    const wake_event::Cause cause = stop_event_.wait({watch_.descriptor()}, timeout_ms);
    if (cause == wake_event::Cause::signal) return;
    if (cause == wake_event::Cause::descriptor && !watch_.take_changes()) continue;

    const network_info_t info = get_network_info();
    timeout_ms = poll_interval_ms(info);
    on_change_(info);
  }
}

}  // namespace sorvan
