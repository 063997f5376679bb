#pragma once

#include <cstdint>

namespace sorvan::standin {

class LocalService;

// What somebody who listened at the relays would have seen of the users' packets.
struct RelayView {
  uint32_t audio = 0;
  uint32_t video = 0;
  uint32_t messages = 0;
  // Of the audio and video: those that can be told for the stand-in media library's.
  uint32_t inTheClear = 0;

  RelayView& operator+=(const RelayView& more);
};

// What has arrived since the last time, for it clears the relays' histories.
RelayView takeRelayView(LocalService& service);

}  // namespace sorvan::standin
