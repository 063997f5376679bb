// What a directory and a relay agree on without talking to each other.
#pragma once

#include <cstdint>
#include <string>

namespace sorvan::standin {

inline constexpr uint16_t kRelayPort = 4001;

// Good for one user in one channel at one relay. Anyone could forge it: it is there to catch a client's mix-ups.
inline std::string makeTicket(const std::string& relayHost, uint32_t cid, uint32_t uid) {
  return relayHost + '/' + std::to_string(cid) + '/' + std::to_string(uid);
}

}  // namespace sorvan::standin
