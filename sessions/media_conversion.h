// Between the engine's media records and the packets that carry them, on a relay link and on the direct path alike.
#pragma once

#include "sessions/packets/media_packets.h"
#include "sessions/packets/relay_packets.h"

namespace sorvan {

// Sets every field of a new packet that comes from the record, except for the payload.
void describe(const audio_packet_t& record, AudioDataBody& message);
void describe(const video_packet_t& record, VideoDataBody& message);
void describe(const video_packet_t& record, LayeredVideoBody& message);
void describe(const broadcast_packet_t& record, SequencedBody& message);

// A packet that borrows its record's payload for as long as it lives:
//
//   socket.send_message(server, Outgoing<PVideoData3>(cid, uid, record));
template <class Packet>
class Outgoing final : public Packet {
 public:
  template <class Record>
  Outgoing(uint32_t channel, uint32_t sender, Record& record) : lender_(record.payload) {
    this->cid = channel;
    this->uid = sender;
    describe(record, *this);
    this->payload.swap(lender_);
  }
  ~Outgoing() override { this->payload.swap(lender_); }

  Outgoing(const Outgoing&) = delete;
  Outgoing& operator=(const Outgoing&) = delete;

 private:
  std::string& lender_;
};

struct Arrival {
  int32_t link = kNoLink;
  uint64_t tick = 0;
};

// Each of these moves the payload out of the packet.
audio_packet_t toRecord(AudioDataBody& message, Arrival arrival);  // as `regular` audio
audio_packet_t toRecord(PAudioData_p2p& message, Arrival arrival);
video_packet_t toRecord(PVideoData3& message, Arrival arrival);
video_packet_t toRecord(PVideoRexferRes_v3& message, Arrival arrival);
video_packet_t toRecord(PVideoDataHigh& message, Arrival arrival);
video_packet_t toRecord(PVideoDataLow& message, Arrival arrival);
video_packet_t toRecord(PVideoDataMedium& message, Arrival arrival);
video_packet_t toRecord(PVideoData& message, Arrival arrival);
broadcast_packet_t toRecord(PBroadcastPacket3& message, Arrival arrival);
broadcast_packet_t toRecord(PVendorData& message, Arrival arrival);
// Only the sender, the link and the payload are known of this form.
broadcast_packet_t toRecord(PBroadcastPacket& message, int32_t link);

}  // namespace sorvan
