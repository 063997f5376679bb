/*
 * Copies fields between media records and wire packets, in both directions. For sending,
 * describe() fills a new packet from a record and leaves the payload to Outgoing. For receiving,
 * toRecord() builds a record, as a rule through receive(), which moves the payload out of the
 * packet, and then adds what that type of packet says. No state is kept between calls.
 */
#include "sessions/media_conversion.h"

#include <utility>

namespace sorvan {
namespace {

// All that the older forms of video can say of a frame.
constexpr uint8_t kFlaggedCodec = 1;
constexpr uint32_t kUnnumberedFrame = 1;

void stamp(const media_packet_t& record, auto& message) {
  message.seq = record.seq;
  // Only the low 16 bits travel: a `ts` of 70000 is sent as 4464.
  message.ts = static_cast<uint16_t>(record.ts);
}

template <class Record>
Record receive(auto& message, Arrival arrival) {
  Record record;
  record.uid = message.uid;
  record.seq = message.seq;
  // Must be read before the payload moves out below, which may leave it empty. 16 bits hold sizes
  // up to 65535.
  record.length = static_cast<uint16_t>(message.payload.size());
  record.ts = message.ts;
  record.recv_ts = arrival.tick;
  record.link = arrival.link;
  record.payload = std::move(message.payload);
  return record;
}

// The sender's `flags` stay behind.
video_packet_t receiveVideo(VideoDataBody& message, Arrival arrival) {
  auto record = receive<video_packet_t>(message, arrival);
  record.info = message.info;
  record.kind = message.kind();
  record.stream = message.stream();
  record.mark1 = message.mark1;
  record.mark2 = message.mark2;
  record.codec = message.codec;
  record.ext = message.ext;
  return record;
}

video_packet_t receiveLayer(LayeredVideoBody& message, uint8_t stream, Arrival arrival) {
  const auto has = [&](uint8_t flag) { return (message.frameFlags & flag) != 0; };
  auto record = receive<video_packet_t>(message, arrival);
  record.info = message.info;
  record.stream = stream;
  // The key-frame flag wins when both are set, and then, as with neither, the record keeps the
  // kind it was created with.
  if (has(LayeredVideoBody::kKind2) && !has(LayeredVideoBody::kKeyFrame)) record.kind = kVideoRecoveryFrame;
  // One flag can only tell codec 1 from the rest, so a frame sent with codec 2 arrives as
  // kLegacyCodec.
  record.codec = has(LayeredVideoBody::kCodec1) ? kFlaggedCodec : video_packet_t::kLegacyCodec;
  return record;
}

}  // namespace

void describe(const audio_packet_t& record, AudioDataBody& message) {
  stamp(record, message);
  // Needs the payload still in the record, so Outgoing describes first and swaps afterwards; the
  // other way round, the size would be that of the new packet's empty payload.
  message.rest = static_cast<uint16_t>(record.payload.size() + AudioDataBody::kRestWithoutPayload);
  message.codec = record.codec;
  message.info = record.info;
}

void describe(const video_packet_t& record, VideoDataBody& message) {
  stamp(record, message);
  message.info = record.info;
  message.mark1 = record.mark1;
  message.mark2 = record.mark2;
  // The shift binds tighter than `|`. The mask keeps a large stream number from spilling into the
  // bits of the kind.
  message.kindAndStream = record.kind << VideoDataBody::kKindShift | (record.stream & VideoDataBody::kStreamMask);
  message.codec = record.codec;
  // The muted flag is cleared here and so does not reach the peer.
  message.flags = record.flags & ~video_packet_t::kMutedFlag;
  message.ext = record.ext;
}

void describe(const video_packet_t& record, LayeredVideoBody& message) {
  stamp(record, message);
  message.info = record.info;
  // Flags are only added, so the packet must be new. The stream is not written, as the receiver
  // takes it from the packet's type, such as PVideoDataHigh.
  if (record.codec == kFlaggedCodec) message.frameFlags |= LayeredVideoBody::kCodec1;
  if (record.kind == kVideoKeyFrame) message.frameFlags |= LayeredVideoBody::kKeyFrame;
  if (record.kind == kVideoRecoveryFrame) message.frameFlags |= LayeredVideoBody::kKind2;
}

void describe(const broadcast_packet_t& record, SequencedBody& message) { stamp(record, message); }

audio_packet_t toRecord(AudioDataBody& message, Arrival arrival) {
  auto record = receive<audio_packet_t>(message, arrival);
  record.info = message.info;
  record.regular = 1;
  record.codec = message.codec;
  return record;
}

audio_packet_t toRecord(PAudioData_p2p& message, Arrival arrival) {
  auto record = receive<audio_packet_t>(message, arrival);
  record.info = message.extra;
  record.regular = message.flags & PAudioData_p2p::kRegular;
  record.codec = message.codec;
  return record;
}

video_packet_t toRecord(PVideoData3& message, Arrival arrival) { return receiveVideo(message, arrival); }

video_packet_t toRecord(PVideoRexferRes_v3& message, Arrival arrival) {
  auto record = receiveVideo(message, arrival);
  record.retransmitted = video_packet_t::kRetransmitted;
  return record;
}

video_packet_t toRecord(PVideoDataHigh& message, Arrival arrival) {
  return receiveLayer(message, kVideoStreamHigh, arrival);
}

video_packet_t toRecord(PVideoDataLow& message, Arrival arrival) {
  return receiveLayer(message, kVideoStreamLow, arrival);
}

video_packet_t toRecord(PVideoDataMedium& message, Arrival arrival) {
  return receiveLayer(message, kVideoStreamMedium, arrival);
}

video_packet_t toRecord(PVideoData& message, Arrival arrival) {
  auto record = receive<video_packet_t>(message, arrival);
  record.info = kUnnumberedFrame;
  record.codec = video_packet_t::kLegacyCodec;
  return record;
}

broadcast_packet_t toRecord(PBroadcastPacket3& message, Arrival arrival) {
  return receive<broadcast_packet_t>(message, arrival);
}

broadcast_packet_t toRecord(PVendorData& message, Arrival arrival) {
  return receive<broadcast_packet_t>(message, arrival);
}

broadcast_packet_t toRecord(PBroadcastPacket& message, int32_t link) {
  // Does without receive(), so `seq`, `length` and the times keep the values of a new record.
  broadcast_packet_t record;
  record.uid = message.uid;
  record.link = link;
  record.payload = std::move(message.payload);
  return record;
}

}  // namespace sorvan
