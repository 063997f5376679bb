/*
 * Decides for each send whether the direct path or a relay is to carry it, and turns packets from
 * the other member into records for the listener. A send first calls checkP2PPath(), which judges
 * the path afresh and signals a change; if the path is not available, the caller gets
 * -kErrNotReady. Otherwise the record goes to the address from which the member connected. reset()
 * ends the use of the path when the channel closes.
 */
#include "sessions/p2p/p2p_data_path.h"

#include "commons/time/clock.h"
#include "engine/context/call_context.h"
#include "sessions/link_listener.h"
#include "sessions/link_peers.h"
#include "sessions/p2p/ice_servers.h"
#include "sessions/p2p/p2p_channel.h"
#include "sessions/p2p/p2p_members.h"
#include "sorvan/error_code.h"

namespace sorvan {

// Changes no state, so it can be asked at any time. The listener and the ICE servers count users
// separately, and either count can rule the path out. The terms that the delay has to meet come
// with an ICE server's start message.
bool P2PDataPath::isAvailable() const {
  if (tooManyUsers_ || hasSeveralRemoteUsers()) return false;
  if (!servers_.isAnyJoined() || servers_.listTooManyMembers()) return false;
  // Only a pong, which gives the delay, proves that the path works both ways.
  const P2PCandidate* peer = members_.peer();
  return peer != nullptr && peer->delay != 0 && members_.terms().allow(peer->delay);
}

void P2PDataPath::reset() {
  tooManyUsers_ = false;
  pathInUse_ = false;
  txBytes_ = 0;
  // pathInUse_ is already false here, so the signal says that the path is off. sendHighForm_ is
  // left alone: video after a new open goes out in the form last received.
  channel_.call.signals().p2pSwitch.emit(pathInUse_);
}

bool P2PDataPath::checkP2PPath() {
  // Set by a send, so a third user who comes and goes between two sends leaves no mark. Once set,
  // it rules the path out until reset().
  if (hasSeveralRemoteUsers()) tooManyUsers_ = true;
  const bool available = isAvailable();
  if (available == pathInUse_) return available;

  CallSignals& signals = channel_.call.signals();
  // An available path implies a peer, so peer() can be dereferenced below. The signal goes out
  // once per open, even if the path is lost and found again.
  if (P2PMilestones& times = channel_.milestones; available && times.sendDataBeginTs == 0) {
    signals.p2pSendDataBeginning.emit(members_.peer()->uid, times.openTs, times.joinIceTs, times.startStunTs,
                                      times.succStunTs);
    times.sendDataBeginTs = now_ms();
  }
  pathInUse_ = available;
  signals.p2pSwitch.emit(pathInUse_);
  return available;
}

bool P2PDataPath::hasSeveralRemoteUsers() const { return channel_.listener.peers().peerCount() > 1; }

template <class Packet>
void P2PDataPath::sendToPeer(auto& record) {
  // Requires that checkP2PPath() has just returned true; otherwise peer() may be null. A packet
  // that the socket refuses is not counted, and the caller is not told.
  const Outgoing<Packet> message(channel_.call.cid(), channel_.call.uid(), record);
  uint16_t length = 0;
  if (channel_.socket.send_message_sized(members_.peer()->observedAddress, message, length) == kOk) {
    txBytes_ += length + kUdpOverhead;
  }
}

int P2PDataPath::sendVideoPacket(video_packet_t& record) {
  if (!checkP2PPath()) return -kErrNotReady;
  // The lesser streams are there for a relay to choose from.
  if (record.stream != kVideoStreamHigh) return kOk;
  if (sendHighForm_) {
    sendToPeer<PVideoDataHigh>(record);
  } else {
    sendToPeer<PVideoData3>(record);
  }
  return kOk;
}

int P2PDataPath::sendBroadcastPacket3(broadcast_packet_t& record) {
  if (!checkP2PPath()) return -kErrNotReady;
  sendToPeer<PBroadcastPacket3>(record);
  return kOk;
}

int P2PDataPath::sendVendorData(broadcast_packet_t& record) {
  if (!checkP2PPath()) return -kErrNotReady;
  sendToPeer<PVendorData>(record);
  return kOk;
}

void P2PDataPath::onAudioPacket(PAudioData_p2p& message) {
  audio_packet_t record = toRecord(message, arrival());
  channel_.listener.onAudioPacket(record);
}

void P2PDataPath::onVideoData3(PVideoData3& message) {
  video_packet_t record = toRecord(message, arrival());
  channel_.listener.onVideoPacket(record);
  sendHighForm_ = false;
}

void P2PDataPath::onVideoDataHigh(PVideoDataHigh& message) {
  video_packet_t record = toRecord(message, arrival());
  channel_.listener.onVideoPacket(record);
  sendHighForm_ = true;
}

void P2PDataPath::onBroadcastPacket3(PBroadcastPacket3& message) {
  if (message.uid == 0) return;
  broadcast_packet_t record = toRecord(message, arrival());
  channel_.listener.onBroadcastPacket(record);
}

void P2PDataPath::onVendorData(PVendorData& message) {
  if (message.uid == 0) return;
  broadcast_packet_t record = toRecord(message, arrival());
  channel_.listener.onVendorPacket(record);
}

Arrival P2PDataPath::arrival() const { return {.link = channel_.linkId, .tick = tick_ms()}; }

}  // namespace sorvan
