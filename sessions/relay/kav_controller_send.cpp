// What the relay controller sends on all of its sessions: the call's packets, and reports on what arrives here.
#include "commons/log/log.h"
#include "engine/context/call_context.h"
#include "sessions/link_listener.h"
#include "sessions/link_peers.h"
#include "sessions/packets/relay_report_packets.h"
#include "sessions/relay/from_this_user.h"
#include "sessions/relay/kav_client.h"
#include "sessions/relay/kav_controller.h"

namespace sorvan {

void KavController::sendAudioPacket(audio_packet_t& record) {
  for (const auto& session : sessions_) session->sendAudioPacket(record);
}

void KavController::sendVideoPacket(video_packet_t& record) {
  for (const auto& session : sessions_) session->sendVideoPacket(record);
}

void KavController::sendBroadcastPacket3(broadcast_packet_t& record) {
  for (const auto& session : sessions_) session->sendBroadcastPacket3(record);
}

void KavController::sendBroadcastPacket(const std::string& payload) {
  for (const auto& session : sessions_) session->sendBroadcastPacket(payload);
}

void KavController::sendVendorData(broadcast_packet_t& record) {
  for (const auto& session : sessions_) session->sendVendorData(record);
}

void KavController::sendUserReport(const packet& report) {
  for (const auto& session : sessions_) session->sendUserReport(report);
}

void KavController::sendVideoRexferRequest(uint32_t peer, std::span<const uint16_t> seqs) {
  for (const auto& session : sessions_) session->sendVideoRexferRequest(peer, seqs);
}

template <class Report>
void KavController::sendListenerReport(const char* kind, uint32_t peer, const simple_receive_stat_data& stat) {
  if (sessions_.empty()) return;
  log(LogLevel::trace, "[%s] peer uid:%u n.delay:%u n.j95:%u n.j100:%u n.lost:%u,%u,%u n.b/w:%u", kind, peer,
      stat.delay, stat.j95, stat.j100, stat.lost, stat.lateLost, stat.plainLost, stat.byteRate);
  auto report = fromThisUser<Report>(call_);
  report.peer = peer;
  for (const auto& session : sessions_) report.relays.push_back(ListenerRelay::of(session->server()));
  report.stat = stat;
  sendUserReport(report);
}

void KavController::onAudioReceiveStat(uint32_t peer, const simple_receive_stat_data& stat) {
  sendListenerReport<PListenerAudioReport_v2>("A", peer, stat);
}

void KavController::onVideoReceiveStat(uint32_t peer, const simple_receive_stat_data& stat) {
  sendListenerReport<PListenerVideoReport>("V", peer, stat);
}

void KavController::onVideoStats(const PVideoStats& stats) {
  LinkPeers& peers = listener_.peers();
  for (const PVideoStats::Remote& remote : stats.remotes) {
    peers.updateVideoRecvStat(remote);
    auto report = fromThisUser<PVideoDownlinkStat>(call_);
    report.peer = remote.uid;
    report.level = static_cast<uint8_t>(stats.local.uplink.lossPercent);
    report.figure = peers.getVideoRecvAccum(remote.uid);
    for (const auto& session : sessions_) session->sendPacket(report);
  }
}

}  // namespace sorvan
