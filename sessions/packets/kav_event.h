#pragma once

#include <cstdint>

#include "commons/net/ip_address.h"

namespace sorvan {

class KavClient;

// A relay session logged in, was refused, or lost its server.
struct KavEventData {
  KavClient* session = nullptr;  // for its controller alone, which may destroy it during the emission
  ip::sockaddr_t server;
  int32_t loginCount = 0;  // 1 at the session's first login
  int32_t elapsed = 0;     // ms since the session was given its server
  int32_t code = 0;        // kOk, kErrOpenChannelTimedOut or kErrOpenChannelRejected
  int32_t error = 0;       // the server's reason for a refusal
};

}  // namespace sorvan
