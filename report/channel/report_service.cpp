#include "report/channel/report_service.h"

#include <cerrno>
#include <functional>

#include "commons/log/log.h"
#include "commons/monitor/network_monitor.h"
#include "commons/packet/unpacker.h"
#include "commons/time/clock.h"
#include "engine/context/engine_context.h"
#include "report/schema/report_packet.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

constexpr size_t kMaxPendingItems = 100;
constexpr uint64_t kResendPeriodMs = 5000;
constexpr uint64_t kAckPatienceMs = 4000;
constexpr uint64_t kMaxAgeMs = 3'600'000;

std::string frame(ReportPacketHeader::Kind kind, uint32_t seq, std::string_view payload) {
  const ReportPacketHeader header{
      .kind = kind, .ack = seq != 0, .seq = seq, .ts = static_cast<uint32_t>(now_seconds())};
  return header.pack(payload);
}

}  // namespace

ReportService::ReportService(EngineContext& context) : context_(context), socket_(context.eventEngine()) {
  useFirstOf(context_.settings().reportAddresses);
  context_.getNetworkMonitor().connect(this, &ReportService::onNetworkChanged);
  lookup_ = context_.resolveHost(this, context_.settings().reportHost,
                                 std::bind_front(&ReportService::onResolved, this), /*useCache=*/true);
}

ReportService::~ReportService() { logStats(); }

int ReportService::report(std::string_view payload, int32_t budget) {
  if (payload.empty() || payload.size() > ReportPacketHeader::kMaxPayloadSize) return -kErrInvalidArgument;

  const int result = send(frame(ReportPacketHeader::Kind::first, keep(payload, budget), payload));
  if (!pending_.empty() && !resendTimer_) {
    resendTimer_ = context_.eventEngine().create_timer([this] { onTimer(); }, kResendPeriodMs);
  }
  return result;
}

void ReportService::logStats() const {
  log(LogLevel::info, "[rs] report stats: TX %d N/A %d", static_cast<int>(lastSeq_), static_cast<int>(pending_.size()));
}

uint32_t ReportService::keep(std::string_view payload, int32_t budget) {
  // A 2G link has no room to spare for resends.
  if (budget == 0 || context_.networkInfo().type == kNetwork2G) return 0;
  if (pending_.size() >= kMaxPendingItems) {
    log(LogLevel::warning, "[rs] too many report items: %zu", pending_.size());
    return 0;
  }
  pending_[++lastSeq_] = {.budget = budget, .firstSentMs = now_ms(), .payload = std::string(payload)};
  return lastSeq_;
}

int ReportService::send(std::string_view datagram) {
  // For every send, since a lookup may bring an IPv4 address while an IPv6 socket is open.
  ip::sockaddr_t reachable;
  if (!ip::to_family(destination_, reachable, context_.preferredAddressFamily() == AF_INET)) return -kErrNotSupported;
  destination_ = reachable;
  if (!socket_.is_open() && !openSocket()) return -kErrBindSocket;

  txBytes_ += datagram.size() + kUdpOverhead;
  return socket_.send_buffer(destination_, datagram);
}

bool ReportService::openSocket() {
  const auto onPacket = [this](udp_server&, const ip::sockaddr_t& from, unpacker& in, uint16_t, uint16_t) {
    onAckReceived(from, in.bytes());
  };
  if (socket_.open(onPacket, context_.preferredAddressFamily())) return true;
  log(LogLevel::error, "[rs] cannot bind to socket, err=%d", errno);
  return false;
}

void ReportService::onTimer() {
  checkResend();
  if (pending_.empty()) resendTimer_.reset();
}

void ReportService::checkResend() {
  const uint64_t now = now_ms();
  for (auto& [seq, item] : pending_) {
    // After the clock was set back, the age wraps to a huge one.
    const uint64_t age = now - item.firstSentMs;
    if (age >= kMaxAgeMs) {
      item.budget = 0;
    } else if (age > kAckPatienceMs) {
      resend(seq, item);
      --item.budget;
    }
  }
  std::erase_if(pending_, [](const auto& entry) { return entry.second.budget == 0; });
}

void ReportService::resend(uint32_t seq, const PendingItem& item) {
  send(frame(ReportPacketHeader::Kind::resend, seq, item.payload));
}

void ReportService::onAckReceived(const ip::sockaddr_t& from, std::string_view datagram) {
  const auto header = ReportPacketHeader::unpack(datagram);
  if (from != destination_ || !header) return;
  pending_.erase(header->seq);
  rxBytes_ += datagram.size() + kUdpOverhead;
}

void ReportService::onNetworkChanged(bool ipv6OnlyChanged, int /*oldType*/, int /*newType*/) {
  if (ipv6OnlyChanged) socket_.close();
}

void ReportService::onResolved(int error, const std::vector<std::string>& addresses) {
  if (error == 0) useFirstOf(addresses);
}

void ReportService::useFirstOf(const std::vector<std::string>& addresses) {
  if (!addresses.empty()) destination_ = ip::to_address(addresses.front(), kReportPort);
}

}  // namespace sorvan
