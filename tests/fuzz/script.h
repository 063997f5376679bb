// An input of the fuzzer is a script: how an engine is set up, and then what happens to it, step by step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace sorvan::test::fuzz {

// The bits of a script's `setup`.
struct Setup {
  static constexpr uint8_t kVideo = 0x01;
  static constexpr uint8_t kBroadcaster = 0x02;
  static constexpr uint8_t kAudience = 0x04;
  static constexpr uint8_t kEncrypted = 0x08;
  static constexpr uint8_t kPacketObserver = 0x10;
  static constexpr uint8_t kDirectPath = 0x20;
  static constexpr uint8_t kSendsMedia = 0x40;  // by far the dearest
  static constexpr uint8_t kFullLog = 0x80;
};

enum class Network : uint8_t { lan, wifi, ipv6Only, mobile2G, mobile4G, none, count };

// What is done with a step's bytes. The engine starts with the first step that needs one.
enum class Action : uint8_t {
  // A datagram, to the socket that last spoke to that server.
  fromDirectory,
  fromRelay,
  fromSecondRelay,
  fromIce,
  fromReportServer,
  fromPeer,      // on the direct path
  fromStranger,  // to wherever the last datagram went

  // Only the content; the envelopes around it are sound.
  control,
  legacyControl,
  directControl,
  observation,
  testCommand,

  // To the oldest open connection of the TCP server, which stands for the web services and for a configured directory.
  stream,
  hangUp,
  webBody,     // a whole HTTP response, and the end of the connection
  policyJson,  // likewise, inside a sound policy file

  // For the engine's next start.
  cacheFile,     // which an engine that runs reads at once
  cachedPolicy,  // JSON
  configFile,
  useHostNames,  // which only the cache can answer, since no name server is in reach

  // The application.
  setParameters,
  getParameters,
  mergeProfile,
  join,
  leave,
  startEchoTest,
  stopEchoTest,
  sendReport,
  restart,

  // The surroundings. The first byte is the argument.
  wait,
  suspend,        // for that many times ten minutes
  changeNetwork,  // a Network
  silence,        // the servers whose bits are set stop answering by themselves; the others go on
};

struct Servers {
  static constexpr uint8_t kDirectory = 0x01;
  static constexpr uint8_t kRelays = 0x02;
  static constexpr uint8_t kIce = 0x04;
  static constexpr uint8_t kReport = 0x08;
};

struct Step {
  Action action = Action::wait;
  std::string bytes;
  uint16_t pauseMs = 0;  // after each time
  // Before each repeat, `stride` is added to the 32 bits at `counterAt`. So one step is a whole stream of packets.
  uint16_t repeats = 0;
  uint8_t counterAt = 0;
  uint32_t stride = 0;
  // Unless 0, the seed from which each repeat is damaged in a way of its own. An engine is too dear to start for the
  // sake of one damaged packet.
  uint32_t noise = 0;

  static auto fields(auto& self) {
    return std::tie(self.action, self.bytes, self.pauseMs, self.repeats, self.counterAt, self.stride, self.noise);
  }
};

using Steps = std::vector<Step>;

struct Script {
  uint8_t setup = 0;
  Network network = Network::lan;
  Steps steps;

  static auto fields(auto& self) { return std::tie(self.setup, self.network, self.steps); }
};

// Any bytes are a script. A step that is cut short is left out.
Script readScript(std::string_view bytes);
// Empty when the script is too long.
std::string writeScript(const Script& script);

}  // namespace sorvan::test::fuzz
