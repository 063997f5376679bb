#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "commons/net/udp_server.h"
#include "commons/packet/event_dispatcher.h"
#include "commons/signal/has_slots.h"
#include "commons/time/event_timer.h"
#include "media/quality/receive_stat.h"
#include "sorvan/quality.h"

namespace sorvan {

class CallContext;
class KavcClient;
struct KavcEventData;
struct PPongET;
struct RelayAddress;

// Measures the path to a relay server while the engine is idle: for as long as it lives, it pings one ten times a
// second and tells the application every five seconds what the echoes say.
class LastMileTest final : public sigslot::has_slots {
 public:
  static constexpr int32_t kLossUnknown = -1;
  static constexpr int32_t kLossAll = 100;

  explicit LastMileTest(CallContext& call);
  ~LastMileTest() override;

  // The last ones reported. The loss is a percentage.
  Quality quality() const { return quality_; }
  int32_t loss() const { return loss_; }

  // Whichever of the two is worse decides.
  static Quality grade(uint32_t lossPercent, uint32_t jitterMs);

 private:
  void onKavcEvent(const KavcEventData& event);
  void onNetworkChanged(bool ipv6OnlyChanged, int32_t oldType, int32_t newType);
  bool chooseServer(const std::vector<RelayAddress>& relays);
  bool openSocket();
  void sendPing();
  void onPong(const PPongET& pong);
  void onReportTimer();
  void reportDown();
  void report(Quality quality);

  CallContext& call_;
  udp_server socket_;
  event_dispatcher dispatcher_;
  std::unique_ptr<KavcClient> directory_;
  ReceiveStat echoes_;
  ip::sockaddr_t server_;
  std::optional<uint64_t> lastEchoAt_;  // by tick_ms()
  uint16_t nextSeq_ = 0;
  Quality quality_ = kQualityUnknown;
  int32_t loss_ = kLossUnknown;
  std::unique_ptr<event_timer> pingTimer_;  // once there is a server
  std::unique_ptr<event_timer> reportTimer_;
};

}  // namespace sorvan
