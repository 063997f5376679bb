#include "media/quality/last_mile_test.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>

#include "commons/log/log.h"
#include "commons/monitor/network_monitor.h"
#include "commons/time/clock.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "media/quality/loss_quality.h"
#include "sessions/directory/kavc_client.h"
#include "sessions/packets/kavc_event.h"
#include "sessions/packets/relay_packets.h"

namespace sorvan {
namespace {

constexpr uint64_t kPingIntervalMs = 100;
constexpr uint64_t kReportIntervalMs = 5000;
constexpr uint32_t kWindowMs = 3000;
constexpr uint32_t kDeferMs = 2000;

constexpr QualityBand kJitterBandsMs[] = {{600, kQualityExcellent}, {1000, kQualityPoor}, {2000, kQualityBad}};

}  // namespace

LastMileTest::LastMileTest(CallContext& call) : call_(call), socket_(call.context().eventEngine()), echoes_(kDeferMs) {
  log(LogLevel::info, "[nettest] last mile test enabled");
  CallSignals& hub = call.signals();
  // Only a call passes network changes on to the hub, so they are taken from their source.
  NetworkMonitor& monitor = call.context().getNetworkMonitor();
  directory_ = std::make_unique<KavcClient>(
      call, KavcClient::Signals{
                .kavcEvent = &hub.kavcEvent, .requestKavList = &hub.requestKavList, .networkChanged = &monitor});
  hub.kavcEvent.connect(this, &LastMileTest::onKavcEvent);
  monitor.connect(this, &LastMileTest::onNetworkChanged);
  dispatcher_.bind(this, &LastMileTest::onPong);
  reportTimer_ = call.context().eventEngine().create_timer([this] { onReportTimer(); }, kReportIntervalMs);
  hub.requestKavList.emit();
}

LastMileTest::~LastMileTest() { log(LogLevel::info, "[nettest] last mile test disabled"); }

Quality LastMileTest::grade(uint32_t lossPercent, uint32_t jitterMs) {
  return std::max(lossToQuality(lossPercent), qualityIn(kJitterBandsMs, jitterMs));
}

void LastMileTest::onKavcEvent(const KavcEventData& event) {
  if (event.code != kOk || !chooseServer(event.relays)) return;
  if (!socket_.is_open() && !openSocket()) {
    log(LogLevel::error, "[nettest] cannot bind to socket, err=%d", errno);
    return;
  }
  pingTimer_ = call_.context().eventEngine().create_timer([this] { sendPing(); }, kPingIntervalMs);
}

// The directory's next answer, or else the next report, opens a socket of the new family.
void LastMileTest::onNetworkChanged(bool ipv6OnlyChanged, int32_t /*oldType*/, int32_t /*newType*/) {
  if (ipv6OnlyChanged) socket_.close();
}

bool LastMileTest::chooseServer(const std::vector<RelayAddress>& relays) {
  const bool wantIpv4 = call_.isIpv4Preferred();
  const auto found =
      std::ranges::find_if(relays, [&](const RelayAddress& each) { return ip::is_ipv4_address(each.ip) == wantIpv4; });
  if (found == relays.end()) return false;
  server_ = ip::to_address(found->ip, found->port);
  return true;
}

bool LastMileTest::openSocket() {
  const auto onPacket = [this](udp_server&, const ip::sockaddr_t& from, unpacker& in, uint16_t type, uint16_t uri) {
    if (from == server_) dispatcher_.dispatch(from, in, type, uri, /*is_datagram=*/true);
  };
  return socket_.open(onPacket, call_.preferredAddressFamily());
}

void LastMileTest::sendPing() {
  PPingET ping;
  ping.seq = nextSeq_++;
  ping.ts = static_cast<uint16_t>(tick_ms());
  if (is_log_enabled(LogLevel::debug)) {
    log(LogLevel::debug, "[nettest] Ping seq:%u echo test: %s", ping.seq, ip::to_string(server_).c_str());
  }
  socket_.send_message(server_, ping);
}

void LastMileTest::onPong(const PPongET& pong) {
  const uint64_t now = tick_ms();
  lastEchoAt_ = now;
  echoes_.add(pong.seq, pong.ts, now, /*payloadSize=*/0);
  log(LogLevel::debug, "[nettest] recv pong packet:%u ts:%u now:%" PRIu64, pong.seq, pong.ts, now);
}

void LastMileTest::onReportTimer() {
  if (!socket_.is_open()) {
    reportDown();
    openSocket();
    return;
  }

  // A server that has answered and then falls silent is down, not as good as it was when last heard.
  const uint64_t now = tick_ms();
  if (lastEchoAt_ && now - *lastEchoAt_ >= kWindowMs) {
    reportDown();
    return;
  }

  simple_receive_stat_data stat;
  if (!echoes_.calculate(now, kWindowMs, stat)) return;
  loss_ = stat.lateLost;
  report(grade(stat.lateLost, stat.j95));
  log(LogLevel::debug, "ontimer for report quality:%d, lost:%u jitter:%u delay:%u", quality_, stat.lateLost, stat.j95,
      stat.delay);
}

// Returning echoes start afresh, rather than in a window that spans the silence. Until the server has answered, there
// is neither a loss to tell nor a window to clear.
void LastMileTest::reportDown() {
  if (lastEchoAt_) {
    echoes_.reset();
    loss_ = kLossAll;
  }
  report(kQualityDown);
}

void LastMileTest::report(Quality quality) {
  quality_ = quality;
  call_.notification().onLastmileQuality(quality);
}

}  // namespace sorvan
