// What the users of a call tell each other. Each of these is packed whole into the payload of a broadcast.
#pragma once

#include <string>
#include <vector>

#include "commons/packet/packet.h"

namespace sorvan {

// It takes both halves of the header to tell control packets apart.
constexpr uint32_t controlType(uint16_t service, uint16_t uri) { return uint32_t{uri} << 16 | service; }

template <class Packet>
inline constexpr uint32_t kControlType = controlType(static_cast<uint16_t>(Packet::kService), Packet::kUri);

// Most of them are numbered in the place of the service type.
template <class Derived, uint16_t Type>
using control_packet_of = packet_of<Derived, static_cast<Service>(Type), 0>;

// For users too old to read a PPeerState.
struct PMuteAudio : control_packet_of<PMuteAudio, 1> {};
struct PMuteVideo : control_packet_of<PMuteVideo, 4> {};
struct PUnmuteAudio : control_packet_of<PUnmuteAudio, 6> {};
struct PUnmuteVideo : control_packet_of<PUnmuteVideo, 7> {};

struct PQuit : control_packet_of<PQuit, 5> {};

struct PVideoRtcp : control_packet_of<PVideoRtcp, 3> {
  static constexpr uint32_t kEveryone = 0;

  uint32_t target = kEveryone;
  std::string rtcp;

  static auto fields(auto& self) { return std::tie(self.target, self.rtcp); }
};

struct PNetOb : control_packet_of<PNetOb, 8> {
  std::string payload;  // one packed observation packet

  static auto fields(auto& self) { return std::tie(self.payload); }
};

struct CodecFallbackBody {
  std::vector<uint8_t> codecs;  // the first names the one to fall back to

  static auto fields(auto& self) { return std::tie(self.codecs); }
};

// The sender cannot decode what it receives. We act on these, and never send them.
struct PUnsupportedAudioCodec : control_packet_of<PUnsupportedAudioCodec, 10>, CodecFallbackBody {};
struct PUnsupportedVideoCodec : control_packet_of<PUnsupportedVideoCodec, 11>, CodecFallbackBody {
  static constexpr uint8_t kBaseCodec = 'd';  // the media library's codec 0
};

struct PPeerState : packet_of<PPeerState, Service{0}, 2> {
  // In `state`.
  static constexpr uint32_t kAudioMuted = 0x01;
  static constexpr uint32_t kVideoMuted = 0x02;
  static constexpr uint32_t kVideoEnabled = 0x10;
  static constexpr uint32_t kCodecFallback = 0x20;

  uint32_t state = 0;
  uint8_t networkType = 0;
  uint8_t reserved = 0;

  static auto fields(auto& self) { return std::tie(self.state, self.networkType, self.reserved); }
};

}  // namespace sorvan
