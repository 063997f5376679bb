#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commons/net/dns_resolver.h"
#include "commons/net/udp_server.h"
#include "commons/signal/has_slots.h"
#include "commons/time/event_timer.h"

namespace sorvan {

class EngineContext;

// Carries payloads to the report server over UDP, and sends them again until they are acknowledged or their budget is
// spent. It outlives calls, so a call's last reports still get through.
class ReportService : public sigslot::has_slots {
 public:
  explicit ReportService(EngineContext& context);
  // What is still pending is lost.
  ~ReportService() override;

  // `budget` is how many resends are allowed. Returns 0, -kErrInvalidArgument for a payload that is empty or too long,
  // or why the first transmission failed: -kErrNotSupported without a server that this network can reach,
  // -kErrBindSocket, -kErrNetworkDown. The resends follow even then.
  int report(std::string_view payload, int32_t budget);

  void logStats() const;

  // With the UDP overhead. The figures wrap.
  uint32_t txBytes() const { return txBytes_; }
  uint32_t rxBytes() const { return rxBytes_; }

 private:
  struct PendingItem {
    int32_t budget;
    uint64_t firstSentMs;  // wall clock
    std::string payload;
  };

  // The sequence number under which it is kept, or 0 when it is not.
  uint32_t keep(std::string_view payload, int32_t budget);
  int send(std::string_view datagram);
  bool openSocket();

  void onTimer();
  void checkResend();
  void resend(uint32_t seq, const PendingItem& item);

  void onAckReceived(const ip::sockaddr_t& from, std::string_view datagram);
  void onNetworkChanged(bool ipv6OnlyChanged, int oldType, int newType);
  void onResolved(int error, const std::vector<std::string>& addresses);
  void useFirstOf(const std::vector<std::string>& addresses);

  EngineContext& context_;
  udp_server socket_;                         // opened by the first send
  std::unique_ptr<event_timer> resendTimer_;  // only while something is pending
  std::unique_ptr<dns_request_handle> lookup_;
  ip::sockaddr_t destination_;
  uint32_t lastSeq_ = 0;
  std::map<uint32_t, PendingItem> pending_;
  uint32_t txBytes_ = 0;
  uint32_t rxBytes_ = 0;
};

}  // namespace sorvan
