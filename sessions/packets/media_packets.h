// Audio, video and messages as they travel through a relay or on the direct path. In all of them `uid` is the user
// who made the payload, and `ts` the low 16 bits of that user's tick_ms() at sending.
#pragma once

#include <set>
#include <string>

#include "commons/packet/packet.h"
#include "media/packets/media_records.h"

namespace sorvan {

struct AudioDataBody {
  // What `rest` counts besides the payload's bytes.
  static constexpr uint16_t kRestWithoutPayload = 7;

  uint32_t cid = 0;
  uint32_t uid = 0;
  uint16_t seq = 0;
  uint16_t ts = 0;
  uint16_t rest = 0;  // how many bytes follow this field; never read
  uint8_t codec = 0;
  uint32_t info = 0;
  std::string payload;

  static auto fields(auto& self) {
    return std::tie(self.cid, self.uid, self.seq, self.ts, self.rest, self.codec, self.info, self.payload);
  }
};

// Audio that is not `regular` travels as the same packet, inside a broadcast.
struct PAudioData_v2 : packet_of<PAudioData_v2, Service::relay, 25>, AudioDataBody {};
struct PAudioRexferRes_v2 : packet_of<PAudioRexferRes_v2, Service::relay, 27>, AudioDataBody {};

// What the uri of PAudioData_v2 means on the direct path. We accept it, and never send it.
struct PAudioData_p2p : packet_of<PAudioData_p2p, Service::relay, 25> {
  static constexpr uint8_t kRegular = 0x01;  // in `flags`

  uint32_t cid = 0;
  uint32_t uid = 0;
  uint16_t seq = 0;
  uint16_t ts = 0;
  uint16_t len = 0;  // never read
  uint8_t codec = 0;
  uint8_t flags = 0;
  uint32_t extra = 0;  // the record's `info`
  std::string payload;

  static auto fields(auto& self) {
    return std::tie(self.cid, self.uid, self.seq, self.ts, self.len, self.codec, self.flags, self.extra, self.payload);
  }
};

struct VideoDataBody {
  static constexpr int kKindShift = 4;
  static constexpr uint8_t kStreamMask = 0x0F;

  uint32_t cid = 0;
  uint32_t uid = 0;
  uint16_t seq = 0;
  uint16_t ts = 0;
  uint32_t info = 0;
  uint8_t mark1 = 0;
  uint8_t mark2 = 0;
  uint8_t kindAndStream = 0;
  uint8_t codec = 0;
  uint8_t flags = 0;
  uint8_t ext = 0;
  uint16_t reserved1 = 0;
  uint32_t reserved2 = 0;
  std::string payload;

  uint8_t kind() const { return kindAndStream >> kKindShift; }
  uint8_t stream() const { return kindAndStream & kStreamMask; }

  static auto fields(auto& self) {
    return std::tie(self.cid, self.uid, self.seq, self.ts, self.info, self.mark1, self.mark2, self.kindAndStream,
                    self.codec, self.flags, self.ext, self.reserved1, self.reserved2, self.payload);
  }
};

struct PVideoData3 : packet_of<PVideoData3, Service::relay, 103>, VideoDataBody {};
struct PVideoRexferRes_v3 : packet_of<PVideoRexferRes_v3, Service::relay, 105>, VideoDataBody {};

// The older form of video, in which the uri names the stream.
struct LayeredVideoBody {
  // In `frameFlags`.
  static constexpr uint8_t kCodec1 = 0x08;    // else codec 3
  static constexpr uint8_t kKind2 = 0x10;     // else a key frame
  static constexpr uint8_t kKeyFrame = 0x80;  // whatever kKind2 says

  uint32_t cid = 0;
  uint32_t uid = 0;
  uint16_t seq = 0;
  uint16_t ts = 0;
  std::string payload;
  uint32_t info = 0;
  uint8_t frameFlags = 0;

  static auto fields(auto& self) {
    return std::tie(self.cid, self.uid, self.seq, self.ts, self.payload, self.info, self.frameFlags);
  }
};

struct PVideoDataHigh : packet_of<PVideoDataHigh, Service::relay, 87>, LayeredVideoBody {};
struct PVideoDataLow : packet_of<PVideoDataLow, Service::relay, 91>, LayeredVideoBody {};
struct PVideoDataMedium : packet_of<PVideoDataMedium, Service::relay, 101>, LayeredVideoBody {};

struct SequencedBody {
  uint32_t cid = 0;
  uint32_t uid = 0;
  uint16_t seq = 0;
  uint16_t ts = 0;
  std::string payload;

  static auto fields(auto& self) { return std::tie(self.cid, self.uid, self.seq, self.ts, self.payload); }
};

// The oldest form of video.
struct PVideoData : packet_of<PVideoData, Service::relay, 63>, SequencedBody {};
// Holds a message of the application.
struct PVendorData : packet_of<PVendorData, Service::relay, 96>, SequencedBody {};
// Holds one packed control packet.
struct PBroadcastPacket3 : packet_of<PBroadcastPacket3, Service::relay, 97>, SequencedBody {};

struct RexferReqBody {
  uint32_t cid = 0;
  uint32_t uid = 0;  // who asks
  uint32_t peer = 0;
  std::set<uint16_t> seqs;

  static auto fields(auto& self) { return std::tie(self.cid, self.uid, self.peer, self.seqs); }
};

// Ask the other end to send again what never arrived from `peer`.
struct PAudioRexferReq_v2 : packet_of<PAudioRexferReq_v2, Service::relay, 26>, RexferReqBody {};
struct PVideoRexferReq_v3 : packet_of<PVideoRexferReq_v3, Service::relay, 104>, RexferReqBody {};

}  // namespace sorvan
