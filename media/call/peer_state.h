#pragma once

#include <cstdint>

#include "media/packets/media_records.h"

namespace sorvan {

enum class PeerFlag : uint8_t {
  // By our application.
  audioMutedHere = 0x01,
  videoMutedHere = 0x02,
  // By the user's own word.
  audioMuted = 0x04,
  videoMuted = 0x08,
  framesMuted = 0x10,  // their latest video packet was marked so
  videoOn = 0x20,
};

// What holds for a remote user throughout the call, also while they are away.
struct PeerState {
  uint8_t requestedStream = kVideoStreamHigh;
  uint8_t flags = 0;

  bool has(PeerFlag flag) const { return (flags & static_cast<uint8_t>(flag)) != 0; }

  // True when that changed it.
  bool set(PeerFlag flag, bool value) {
    if (has(flag) == value) return false;
    flags ^= static_cast<uint8_t>(flag);
    return true;
  }

  bool operator==(const PeerState&) const = default;
};

}  // namespace sorvan
