#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commons/net/address_info.h"

namespace sorvan {

// A member of the channel, on its way to being reached directly.
struct P2PCandidate {
  // The log shows these numbers.
  enum class State { sought = 1, connected = 2 };

  // Whether `sender` is where it was heard from, or where an ICE server said that it would be.
  bool hasAddress(const ip::sockaddr_t& sender) const;
  void addDelaySample(uint16_t sampleMs);
  std::string toString() const;

  std::string peerId;
  uint32_t uid = 0;
  std::string stunId;
  std::vector<address_info_v2> addresses;  // as an ICE server announced them
  ip::sockaddr_t observedAddress;          // of the packet that connected it
  State state = State::sought;
  uint64_t lastActivity = 0;  // when it was first sought; once connected, its latest ping or pong
  uint16_t delay = 0;         // one way in ms, the least of the latest samples; 0 before the first
  std::vector<uint16_t> delaySamples;
};

}  // namespace sorvan
