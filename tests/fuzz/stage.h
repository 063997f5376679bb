// Where scripts are played. It is the same for each, so that seeds can name it and a finding can be replayed.
#pragma once

#include <cstdint>
#include <string_view>

#include "tests/fuzz/script.h"

namespace sorvan::test::fuzz {

inline constexpr uint64_t kOpeningTick = 5'000'000;

inline constexpr char kEngineKey[] = "0123456789abcdef0123456789abcdef";
inline constexpr char kChannelName[] = "lobby";
inline constexpr uint32_t kOwnUid = 11;
inline constexpr uint32_t kPeerUid = 22;
inline constexpr uint8_t kScramble = 90;

inline constexpr char kBssid[] = "0a:00:00:00:00:01";
inline constexpr char kDirectoryName[] = "directory.test";
inline constexpr char kReportName[] = "report.test";
inline constexpr char kRelayHost[] = "127.0.0.11";
inline constexpr char kSecondRelayHost[] = "127.0.0.12";
inline constexpr char kTcpHost[] = "127.0.0.41";
inline constexpr uint16_t kTcpPort = 8080;
inline constexpr char kPeerHost[] = "127.0.0.51";
inline constexpr uint16_t kPeerPort = 5000;

// Plays the script to a new engine. Aborts when the library logs an exception, or leaves a descriptor open.
// True when a line of the log contained `soughtText`.
bool play(const Script& script, std::string_view soughtText = {});

}  // namespace sorvan::test::fuzz
