#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commons/net/ip_address.h"

namespace sorvan {

struct RelayAddress {
  std::string ip;
  uint16_t port = 0;
  std::string ticket;  // empty for a configured relay, and in a relay list

  bool operator==(const RelayAddress&) const = default;
};

// A directory server answered, or some did not in time. The two pointers hold only during the emission.
struct KavcEventData {
  // Both ids of a relay list, which belongs to no channel.
  static constexpr uint32_t kNoChannel = 0xFFFFFFFF;

  uint32_t cid = 0;
  uint32_t uid = 0;
  const ip::sockaddr_t* server = nullptr;                        // null in a time-out
  const std::vector<ip::sockaddr_t>* timedOutServers = nullptr;  // null in an answer
  std::vector<RelayAddress> relays;
  uint32_t successCount = 0;  // of a success: which one of its job it is, from 1
  int32_t responseTime = 0;   // ms since the job started
  int32_t code = 0;           // an ErrorCode
  int32_t serverCode = 0;     // as the answer carried it
  std::string wanIp;          // our address as the server saw it
};

}  // namespace sorvan
