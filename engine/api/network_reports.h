#pragma once

#include <mutex>
#include <optional>

#include "engine/api/command_proxy.h"
#include "sorvan/network_info.h"

namespace sorvan {

// Carries the network monitor's reports to the command queue. The monitor's thread starts before that queue exists
// and outlives it, so the latest report waits here while there is none.
class NetworkReports {
 public:
  void forward(const network_info_t& info) {
    const std::lock_guard lock(mutex_);
    waiting_ = info;
    sendWaiting();
  }

  // With null, the former proxy is no longer in use when this returns.
  void sendTo(CommandProxy* commands) {
    const std::lock_guard lock(mutex_);
    commands_ = commands;
    sendWaiting();
  }

 private:
  void sendWaiting() {
    if (commands_ == nullptr || !waiting_) return;
    commands_->setNetworkInfo(*waiting_);
    waiting_.reset();
  }

  std::mutex mutex_;
  CommandProxy* commands_ = nullptr;
  std::optional<network_info_t> waiting_;
};

}  // namespace sorvan
