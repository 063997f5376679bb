#pragma once

#include <functional>
#include <memory>

#include "commons/signal/signal.h"
#include "sorvan/network_info.h"

namespace sorvan {

class NetworkMonitorImpl;

// The engine's picture of the network. It is also the signal (IPv6-only state changed, old type, new type), emitted
// when either changes. Once constructed it belongs to the worker thread.
class NetworkMonitor : public sigslot::signal<bool, int, int> {
 public:
  using Report = std::function<void(const network_info_t&)>;

  // `report` runs on a thread of the monitor's own, possibly at once and until the destructor returns. Its task is to
  // get the record to updateNetworkInfo() on the worker thread. With an empty one the system is not watched.
  explicit NetworkMonitor(Report report);
  ~NetworkMonitor() override;

  const network_info_t& networkInfo() const { return current_; }

  // Asks the system now.
  void refreshNetworkInfo();
  void updateNetworkInfo(const network_info_t& info);

 private:
  network_info_t current_;
  std::unique_ptr<NetworkMonitorImpl> changeThread_;
};

}  // namespace sorvan
