/*
 * Holds plain data about one user's video: a record of the user's own figures that carries a list
 * of per-peer states.
 */
#pragma once

#include <vector>

#include "commons/packet/packet.h"

namespace sorvan {

struct PeerVideoState {
  // In `state`.
  static constexpr uint32_t kAudioMutedHere = 0x01;
  static constexpr uint32_t kVideoMutedHere = 0x02;
  static constexpr uint32_t kReceivingLow = 0x04;
  static constexpr uint32_t kReceivingMedium = 0x08;
  static constexpr uint32_t kFramesMuted = 0x40;

  uint32_t uid = 0;
  uint32_t state = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t fps = 0;

  // The tuple holds references, so a const object can be read and a mutable one filled through the
  // same list. The order here is the order in which a caller meets the members.
  static auto fields(auto& self) { return std::tie(self.uid, self.state, self.width, self.height, self.fps); }
};

// Which video this user sends and receives. Travels inside a PUserReport.
struct PVideoBilling_v2 : packet_of<PVideoBilling_v2, Service::relay, 100> {
  // In `flags`.
  static constexpr uint32_t kLocalVideoMuted = 0x01;
  static constexpr uint32_t kRemoteVideoMuted = 0x02;

  uint32_t cid = 0;
  uint32_t uid = 0;
  uint32_t profile = 0;
  uint32_t flags = 0;
  std::vector<PeerVideoState> peers;

  static auto fields(auto& self) { return std::tie(self.cid, self.uid, self.profile, self.flags, self.peers); }
};

}  // namespace sorvan
