#pragma once

#include <string_view>
#include <vector>

#include "tests/fuzz/script.h"

namespace sorvan::test::fuzz {

using Seeds = std::vector<Script>;

// Valid traffic and documents for each way in, made by the classes that the library itself uses.
Seeds directorySeeds();
Seeds tcpSeeds();
Seeds lastMileSeeds();
Seeds reportSeeds();
Seeds relaySeeds();
Seeds p2pSeeds();
Seeds cacheSeeds();
Seeds policySeeds();
Seeds parameterSeeds();

// Modes differ in nothing but their seeds.
struct Mode {
  std::string_view name;
  Seeds (*seeds)();
  // What the library logs only when a seed has got through to it, and no stand-in server can cause.
  std::string_view proof;
};

inline constexpr Mode kModes[] = {
    {"directory", directorySeeds, "wan ip 192.0.2.1"},
    {"relay", relaySeeds, "receive key frame request"},
    {"p2p", p2pSeeds, "connected to peer"},
    {"report", reportSeeds, "TX 3 N/A 1"},
    {"lastmile", lastMileSeeds, "recv pong packet:7000"},
    {"tcp", tcpSeeds, "[kavc/t] **responsed from 127.0.0.41"},
    {"cache", cacheSeeds, "set channel profile to audience"},
    {"policy", policySeeds, "set channel profile to audience"},
    {"parameters", parameterSeeds, "[rec-s] status: 1"},
};

}  // namespace sorvan::test::fuzz
