#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

#include "commons/platform/address_watch.h"
#include "commons/platform/wake_event.h"
#include "sorvan/network_info.h"

namespace sorvan {

// The monitor's change thread. It looks at the network whenever the system announces a change, and from the first
// change on also at intervals, and reports every look: the receiver decides what is news.
class NetworkMonitorImpl {
 public:
  // Nothing is ever reported when the system refuses the notices or the thread.
  explicit NetworkMonitorImpl(std::function<void(const network_info_t&)> on_change);
  // Waits for a report that is under way.
  ~NetworkMonitorImpl();

  // How long until the next look after this one; nothing when only a change calls for another.
  static std::optional<uint64_t> poll_interval_ms(const network_info_t& info);

 private:
  void thread_proc();
  // False when it is time to stop.
  bool await_next_look(std::optional<uint64_t> timeout_ms);

  std::function<void(const network_info_t&)> on_change_;
  address_watch watch_;
  wake_event stop_event_;
  std::thread thread_;
};

}  // namespace sorvan
