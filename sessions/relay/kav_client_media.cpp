// How a relay session carries media, in both directions, and sends again what was lost.
#include <utility>

#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "sessions/link_listener.h"
#include "sessions/link_peers.h"
#include "sessions/media_conversion.h"
#include "sessions/relay/from_this_user.h"
#include "sessions/relay/kav_client.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

// A message that is cut short is dropped without reaching its handler, though handleFrequentMedia
// still reports the uri as handled. The message is a local, so it outlives a session that its
// handler causes to be destroyed.
template <class Packet>
void readAndHandle(unpacker& in, KavClient& session, void (KavClient::*handler)(Packet&)) {
  Packet message;
  message.unmarshall(in);
  if (!in.ran_short()) (session.*handler)(message);
}

}  // namespace

int KavClient::sendPacket(const packet& message) { return loggedIn_ ? transmit(message) : -kErrNotReady; }

int KavClient::sendAudioPacket(audio_packet_t& record) {
  if (!loggedIn_) return -kErrNotReady;
  if (!wantsAudio()) return -kErrRefused;
  const int result = transmit(Outgoing<PAudioData_v2>(call_.cid(), call_.uid(), record));
  // Feeds the count that Ping1 carries as audioSent. Failed sends are left out, and so are the
  // packets that onAudioRexferReq sends again.
  if (result == kOk) qos_.onAudioSent();
  return result;
}

int KavClient::sendVideoPacket(video_packet_t& record) {
  if (!loggedIn_) return -kErrNotReady;
  if (!wantsVideo()) return -kErrRefused;
  return transmit(Outgoing<PVideoData3>(call_.cid(), call_.uid(), record));
}

int KavClient::sendBroadcastPacket3(broadcast_packet_t& record) {
  return sendCountedBroadcast(Outgoing<PBroadcastPacket3>(call_.cid(), call_.uid(), record));
}

int KavClient::sendBroadcastPacket(const std::string& payload) {
  auto message = fromThisUser<PBroadcastPacket>(call_);
  message.payload = payload;
  return sendCountedBroadcast(message);
}

// The shared path of both broadcast forms. The listener is given the size on the wire: a message
// of 200 bytes is reported as 200 plus kUdpOverhead, and a failed send is not reported. Vendor
// data goes through sendPacket and is not counted.
int KavClient::sendCountedBroadcast(const packet& message) {
  if (!loggedIn_) return -kErrNotReady;
  uint16_t length = 0;
  const int result = socket_.send_message_sized(server_, message, length);
  if (result == kOk) listener_.onBroadcastSent(length + kUdpOverhead);
  return result;
}

int KavClient::sendVendorData(broadcast_packet_t& record) {
  return sendPacket(Outgoing<PVendorData>(call_.cid(), call_.uid(), record));
}

int KavClient::sendUserReport(const packet& report) {
  if (!loggedIn_) return -kErrNotReady;
  auto packed = pack_to_string(report);
  // A report that cannot be packed gives the same error as a failed send, but no datagram has gone
  // out.
  if (!packed) return -kErrNetworkDown;
  auto envelope = fromThisUser<PUserReport>(call_);
  envelope.payload = std::move(*packed);
  return transmit(envelope);
}

int KavClient::requestAudioRexfer(uint32_t peer, std::set<uint16_t> seqs) {
  if (!loggedIn_) return -kErrNotReady;
  if (!wantsAudio()) return -kErrRefused;
  auto request = fromThisUser<PAudioRexferReq_v2>(call_);
  request.peer = peer;
  request.seqs = std::move(seqs);
  return transmit(request);
}

int KavClient::sendVideoRexferRequest(uint32_t peer, std::span<const uint16_t> seqs) {
  auto request = fromThisUser<PVideoRexferReq_v3>(call_);
  request.peer = peer;
  request.seqs.insert(seqs.begin(), seqs.end());
  return transmit(request);
}

// Serves the high, low and medium packets alike. The definition has to stay in the file where
// bindMediaHandlers instantiates it.
template <class Layer>
void KavClient::onLayeredVideoData(Layer& message) {
  if (!wantsVideo()) return syncStreamType();
  deliverVideo(toRecord(message, {id_, lastReceive_}));
}

// PAudioData_v2, PVideoData3 and PVideoRexferRes_v3 are missing from this list because
// handleFrequentMedia takes them before the dispatcher sees them.
void KavClient::bindMediaHandlers() {
  dispatcher_.bind(this, &KavClient::onAudioRexferReq);
  dispatcher_.bind(this, &KavClient::onAudioRexferRes);
  dispatcher_.bind(this, &KavClient::onVideoRexferReq);
  dispatcher_.bind(this, &KavClient::onVideoData);
  dispatcher_.bind(this, &KavClient::onLayeredVideoData<PVideoDataHigh>);
  dispatcher_.bind(this, &KavClient::onLayeredVideoData<PVideoDataLow>);
  dispatcher_.bind(this, &KavClient::onLayeredVideoData<PVideoDataMedium>);
  dispatcher_.bind(this, &KavClient::onBroadcastPacket);
  dispatcher_.bind(this, &KavClient::onBroadcastPacket3);
  dispatcher_.bind(this, &KavClient::onVendorData);
}

// A handler may lead to the destruction of the session, so after a true result the caller must not
// touch it; onDatagram does nothing more. A uri added here no longer reaches a handler bound in
// the dispatcher.
bool KavClient::handleFrequentMedia(unpacker& in, uint16_t uri) {
  switch (uri) {
    case PAudioData_v2::kUri: readAndHandle(in, *this, &KavClient::onAudioData); return true;
    case PVideoData3::kUri: readAndHandle(in, *this, &KavClient::onVideoData3); return true;
    case PVideoRexferRes_v3::kUri: readAndHandle(in, *this, &KavClient::onVideoRexferRes); return true;
    default: return false;
  }
}

void KavClient::onAudioData(PAudioData_v2& message) {
  // Comes before the count, so unwanted audio does not enter the link's quality figures.
  if (!wantsAudio()) return;
  qos_.onAudioReceived();
  deliverAudio(message);
}

// Audio sent again tells nothing of the link's loss, but it shows a gap like any other.
void KavClient::onAudioRexferRes(PAudioRexferRes_v2& message) {
  if (wantsAudio()) deliverAudio(message);
}

void KavClient::deliverAudio(AudioDataBody& message) {
  audio_packet_t record = toRecord(message, {id_, lastReceive_});
  const auto self = watch();
  // The packet is delivered before the gap is looked for, so playing it does not wait on a request
  // for others. The listener may destroy the session, hence the check before any member is used
  // again.
  listener_.onAudioPacket(record);
  if (self.expired()) return;

  std::set<uint16_t> missing;
  if (listener_.peers().trackPacketSequence(record, lastAudioSeq_, missing)) {
    requestAudioRexfer(record.uid, std::move(missing));
  }
  // Holds the number that arrived last, not the highest: after 10, 12 and a resent 11 it is 11.
  lastAudioSeq_ = message.seq;
}

void KavClient::onVideoData3(PVideoData3& message) {
  // The server has missed that we no longer want video.
  if (!wantsVideo()) return syncStreamType();
  deliverVideo(toRecord(message, {id_, lastReceive_}));
}

void KavClient::onVideoRexferRes(PVideoRexferRes_v3& message) { deliverVideo(toRecord(message, {id_, lastReceive_})); }

// This form knows only one stream, so there is none to choose.
void KavClient::onVideoData(PVideoData& message) {
  if (!wantsVideo()) return;
  video_packet_t record = toRecord(message, {id_, lastReceive_});
  listener_.onVideoPacket(record);
}

// Delivers first, then lets checkVideoStream compare the record's stream with the one wanted from
// its sender and perhaps ask the server for another. The second step uses members, so it is
// skipped if the listener has destroyed the session.
void KavClient::deliverVideo(video_packet_t record) {
  const auto self = watch();
  listener_.onVideoPacket(record);
  if (!self.expired()) checkVideoStream(record);
}

void KavClient::onBroadcastPacket3(PBroadcastPacket3& message) {
  // Packets without a sender are dropped before they are counted, so they do not show in the
  // received traffic.
  if (message.uid == 0) return;
  countBroadcastReceived();
  broadcast_packet_t record = toRecord(message, {id_, lastReceive_});
  listener_.onBroadcastPacket(record);
}

void KavClient::onBroadcastPacket(PBroadcastPacket& message) {
  if (message.uid == 0) return;
  countBroadcastReceived();
  broadcast_packet_t record = toRecord(message, id_);
  listener_.dispatchBroadcastPacket(record, /*viaChain=*/false);
}

void KavClient::countBroadcastReceived() {
  // last_rx_size belongs to the engine and describes its latest receipt, so it has to be read
  // while this datagram is still being handled. Both callers do so before they hand the record on.
  listener_.onBroadcastReceived(call_.context().eventEngine().traffic.last_rx_size);
}

void KavClient::onVendorData(PVendorData& message) {
  broadcast_packet_t record = toRecord(message, {id_, lastReceive_});
  listener_.onVendorPacket(record);
}

// Answers with one datagram for each packet that the listener can still find; other numbers are
// passed over in silence. If 7, 8 and 9 are asked for and 8 is gone, two datagrams go out. A
// request for audio that the session does not want shows that the server has the wrong streams, so
// it is told again.
void KavClient::onAudioRexferReq(const PAudioRexferReq_v2& request) {
  if (!wantsAudio()) return syncStreamType();
  audio_packet_t record;
  for (const uint16_t seq : request.seqs) {
    if (listener_.findSentAudio(seq, record)) transmit(Outgoing<PAudioRexferRes_v2>(call_.cid(), call_.uid(), record));
  }
}

void KavClient::onVideoRexferReq(const PVideoRexferReq_v3& request) {
  if (!wantsVideo()) return;
  video_packet_t record;
  for (const uint16_t seq : request.seqs) {
    // As with audio, a number that is no longer found is skipped and the rest are still served.
    if (listener_.findSentVideo(seq, record)) transmit(Outgoing<PVideoRexferRes_v3>(call_.cid(), call_.uid(), record));
  }
}

}  // namespace sorvan
