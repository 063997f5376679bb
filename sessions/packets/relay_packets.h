// How a session logs in to a relay server, keeps the link alive and chooses its streams.
#pragma once

#include <map>
#include <string>

#include "commons/packet/packet.h"

namespace sorvan {

// Where a relay server runs the echo test and answers the last-mile test.
inline constexpr uint16_t kRelayEchoPort = 5888;

// What a session wants to receive.
struct StreamFlags {
  static constexpr uint32_t kAudio = 0x1;
  static constexpr uint32_t kLowVideo = 0x2;
  static constexpr uint32_t kHighVideo = 0x4;
  static constexpr uint32_t kAnyVideo = kLowVideo | kHighVideo;
};

// The keys of a login's `detail`.
struct LoginDetail {
  static constexpr uint32_t kSdkVersion = 1;
  static constexpr uint32_t kNetworkType = 2;
  static constexpr uint32_t kSystem = 3;
  static constexpr uint32_t kLocalAddress = 4;
  static constexpr uint32_t kSid = 5;
  static constexpr uint32_t kBitrateLimit = 10;
  static constexpr uint32_t kStreams = 11;
  static constexpr uint32_t kChannelProfile = 12;
  static constexpr uint32_t kClientKind = 13;
  static constexpr uint32_t kChannelName = 14;
};

struct PLoginKav_v5 : packet_of<PLoginKav_v5, Service::relay, 68> {
  static constexpr uint32_t kProto = 4;

  uint32_t cid = 0;
  uint32_t uid = 0;
  uint32_t proto = 0;
  uint64_t ts = 0;  // now_ms() at sending
  std::map<uint32_t, std::string> detail;
  std::string ticket;

  static auto fields(auto& self) { return std::tie(self.cid, self.uid, self.proto, self.ts, self.detail, self.ticket); }
};

struct PLoginKavRes_v2 : packet_of<PLoginKavRes_v2, Service::relay, 69> {
  uint32_t res = 0;  // 0 accepts; anything else is the reason for a refusal
  uint32_t unused1 = 0;
  uint32_t unused2 = 0;
  uint64_t serverTs = 0;  // wall-clock ms

  static auto fields(auto& self) { return std::tie(self.res, self.unused1, self.unused2, self.serverTs); }
};

struct PQuitKav : packet_of<PQuitKav, Service::relay, 3> {
  uint32_t cid = 0;
  uint32_t uid = 0;

  static auto fields(auto& self) { return std::tie(self.cid, self.uid); }
};

// Keep-alive has three legs, so that both ends learn the round-trip time: PPing1_v3, PPong1_v3, PPing2_v2.
struct PPing1_v3 : packet_of<PPing1_v3, Service::relay, 38> {
  uint32_t cid = 0;
  uint32_t uid = 0;
  uint16_t seq = 0;
  uint32_t audioSent = 0;  // packets since the login
  uint64_t ts = 0;         // tick_ms() at sending

  static auto fields(auto& self) { return std::tie(self.cid, self.uid, self.seq, self.audioSent, self.ts); }
};

// Its three counters are running totals of audio packets.
struct PPong1_v3 : packet_of<PPong1_v3, Service::relay, 39> {
  uint32_t cid = 0;
  uint32_t uid = 0;
  uint16_t seq = 0;
  uint32_t clientTx = 0;  // the ping's `audioSent`
  uint32_t serverRx = 0;  // from this user
  uint32_t serverTx = 0;  // to this user
  uint64_t echoedTs = 0;
  uint64_t serverTs = 0;
  std::map<uint32_t, uint16_t> peerRtt;  // ms between the server and each other user

  static auto fields(auto& self) {
    return std::tie(self.cid, self.uid, self.seq, self.clientTx, self.serverRx, self.serverTx, self.echoedTs,
                    self.serverTs, self.peerRtt);
  }
};

struct PPing2_v2 : packet_of<PPing2_v2, Service::relay, 20> {
  uint32_t cid = 0;
  uint32_t uid = 0;
  uint16_t seq = 0;
  uint64_t ts = 0;  // the pong's `serverTs`

  static auto fields(auto& self) { return std::tie(self.cid, self.uid, self.seq, self.ts); }
};

struct PStreamSubscriptionReq : packet_of<PStreamSubscriptionReq, Service::relay, 94> {
  uint32_t cid = 0;
  uint32_t uid = 0;
  uint32_t reserved = 0;
  uint32_t streams = 0;  // StreamFlags

  static auto fields(auto& self) { return std::tie(self.cid, self.uid, self.reserved, self.streams); }
};

// Asks for another of the video streams of `peer`.
struct PVideoBitrateReq : packet_of<PVideoBitrateReq, Service::relay, 82> {
  uint32_t cid = 0;
  uint32_t uid = 0;
  uint32_t peer = 0;
  uint32_t stream = 0;

  static auto fields(auto& self) { return std::tie(self.cid, self.uid, self.peer, self.stream); }
};

struct StreamAnswerBody {
  uint32_t cid = 0;
  uint32_t uid = 0;
  uint32_t unused1 = 0;
  uint32_t unused2 = 0;

  static auto fields(auto& self) { return std::tie(self.cid, self.uid, self.unused1, self.unused2); }
};

struct PStreamSubscriptionRes : packet_of<PStreamSubscriptionRes, Service::relay, 95>, StreamAnswerBody {};
struct PVideoBitrateRes : packet_of<PVideoBitrateRes, Service::relay, 83>, StreamAnswerBody {};

// User `from` needs a key frame of user `to`. PVideoBilling_v2 has the same uri, but never travels bare.
struct PVideoSwitchStreamReq : packet_of<PVideoSwitchStreamReq, Service::relay, 100> {
  uint32_t cid = 0;
  uint32_t from = 0;
  uint32_t to = 0;
  uint32_t value = 0;  // for the media library

  static auto fields(auto& self) { return std::tie(self.cid, self.from, self.to, self.value); }
};

struct EnvelopeBody {
  uint32_t cid = 0;
  uint32_t uid = 0;
  std::string payload;

  static auto fields(auto& self) { return std::tie(self.cid, self.uid, self.payload); }
};

// Holds a JSON object of engine parameters, from the server.
struct PTestCommand : packet_of<PTestCommand, Service::relay, 29>, EnvelopeBody {};
// Holds one packed report, for the server.
struct PUserReport : packet_of<PUserReport, Service::relay, 34>, EnvelopeBody {};
// Holds one packed control packet, for the other users: the older form of PBroadcastPacket3.
struct PBroadcastPacket : packet_of<PBroadcastPacket, Service::relay, 31>, EnvelopeBody {};

struct EchoBody {
  uint16_t seq = 0;
  uint16_t ts = 0;  // the low bits of the pinging side's tick_ms()

  static auto fields(auto& self) { return std::tie(self.seq, self.ts); }
};

// The last-mile test's probe, which needs no login, and its echo.
struct PPingET : packet_of<PPingET, Service::relay, 64>, EchoBody {};
struct PPongET : packet_of<PPongET, Service::relay, 65>, EchoBody {};

}  // namespace sorvan
