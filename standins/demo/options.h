#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sorvan::standin {

inline constexpr char kUsage[] = R"(usage: ./dev demo [--loss N] [--secret TEXT] [--p2p] [--serve COMMAND...]

Carries a call between Alice and Bob on loopback, and fails unless their media arrives intact.

  --loss N          the relays lose N percent, up to 50, of what they send
  --secret TEXT     encrypt the call; fails if a relay can read any audio or video
  --p2p             send video and messages directly; fails unless the relays stop seeing them
  --serve COMMAND   run COMMAND in Alice's place, with the SORVAN_* variables leading to the stand-in service, where
                    Bob waits in the channel "lobby" with the vendor key "demo". Try:
                    ./dev demo --serve build/release/bin/join_channel
)";

struct Options {
  uint32_t lossPercent = 0;
  std::string secret;
  bool direct = false;
  // The rest of the command line, ending in a null pointer.
  char** command = nullptr;
};

// Nothing for arguments that the usage does not allow.
std::optional<Options> parseOptions(char** arguments);

}  // namespace sorvan::standin
