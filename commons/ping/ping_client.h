#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "commons/ping/ping_status.h"

namespace sorvan {

class event_engine;

// Measures round trips with ICMP echoes, on a thread of its own. Where the process may send none it is inert: hosts
// are accepted and never answered for. Its operations may be called from any thread.
class ping_client {
 public:
  // Runs on the engine's loop, and may destroy the client. The time is 0 unless the status is ok.
  using result_handler = std::function<void(const std::string& host, ping_status status, uint32_t round_trip_ms)>;

  ping_client(event_engine& engine, result_handler on_result, int echo_timeout_ms);
  ~ping_client();

  // Echoes an address now, and again `interval_ms` after each outcome if that is above 0. A host that is already known
  // keeps its interval and source. This and cancel() return -kErrFailed for an empty host.
  int ping(const std::string& host, int interval_ms, const std::string* source_ipv6 = nullptr);
  int cancel(const std::string& host);
  int cancel_all();

 private:
  class prober;
  std::unique_ptr<prober> prober_;
};

}  // namespace sorvan
