// The ways in that need no call to stand: the directory over both transports, the last-mile test and the reports.
#include "report/schema/report_packet.h"
#include "sessions/packets/directory_packets.h"
#include "sessions/packets/relay_packets.h"
#include "standins/services/ticket.h"
#include "tests/fuzz/modes.h"
#include "tests/fuzz/packed.h"
#include "tests/fuzz/stage.h"

namespace sorvan::test::fuzz {
namespace {

using enum Action;
using standin::kRelayPort;

const Step kStartTest{setParameters, R"({"rtc.lastmile_test":true})"};
const Step kStopTest{setParameters, R"({"rtc.lastmile_test":false})"};

// The byte is the set of bits that HostileServices::silence() reads; servers left out of it start
// to answer again.
Step silent(uint8_t servers) { return {silence, std::string(1, servers)}; }
Step moveTo(Network network) { return {changeNetwork, std::string(1, static_cast<char>(network)), 1000}; }

template <class Answer, class Relay>
std::string channelAnswer(uint32_t code, std::vector<Relay> relays) {
  return packed<Answer>(CreateChannelResBody<Relay>{
      .code = code,
      .cid = 7,
      .uid = kOwnUid,
      .serverTs = 1'800'005'000'000,
      .relays = relays,
      .detail = {{DirectoryDetail::kWanIp, "192.0.2.1"}, {DirectoryDetail::kCountry, "CN"}}});
}

std::string channelV3(uint32_t code = DirectoryCode::kSuccess) {
  return channelAnswer<PCreateChannelAndGetAddrs_Res_v3, relay_address_v3>(
      code, {{.ip = parse_ipv4(kRelayHost), .port = kRelayPort, .ticket = "first"},
             {.ip = parse_ipv4(kSecondRelayHost), .port = kRelayPort, .ticket = "second"}});
}

std::string channelV4() {
  // Sixteen bytes ending in 1 are ::1. The second relay has four bytes, so the two families differ
  // in the length of ip.
  std::vector<uint8_t> ipv6Loopback(16);
  ipv6Loopback.back() = 1;
  return channelAnswer<PCreateChannelAndGetAddrs_Res_v4, relay_address_v4>(
      DirectoryCode::kSuccess, {{.ip = ipv6Loopback, .port = kRelayPort, .ticket = "first"},
                                {.ip = {127, 0, 0, 12}, .port = kRelayPort, .ticket = "second"}});
}

std::string listV1() {
  return packed<PGetKav_Res_v1>(
      GetKavResBody<address_info_v1>{.addresses = {{parse_ipv4(kRelayHost), kRelayEchoPort}}});
}

std::string listV2() {
  return packed<PGetKav_Res_v2>(
      GetKavResBody<address_info_v2>{.addresses = {{"::1", {kRelayEchoPort}}, {kRelayHost, {kRelayEchoPort, 80}}}});
}

// Echoes of pings that were sent `intervalMs` apart, with every `step`th sequence number.
Step pongs(uint16_t count, uint16_t intervalMs, uint16_t step) {
  // The stride raises two numbers at once, seq in its low half and ts in its high one. For
  // pongs(20, 500, 5) it is 500 << 16 | 5, or 0x01F4'0005, so seq goes 7000, 7005, 7010 while ts
  // grows by 500 each time. The last-mile mode's proof names the first number, 7000.
  return {.action = fromRelay,
          .bytes = packed<PPongET>(EchoBody{.seq = 7000, .ts = static_cast<uint16_t>(kOpeningTick)}),
          .pauseMs = intervalMs,
          .repeats = count,
          .counterAt = wire::kHeaderSize,
          .stride = uint32_t{intervalMs} << 16 | step};
}

std::string acknowledgement(uint32_t seq) { return ReportPacketHeader{.ack = true, .seq = seq}.pack({}); }

}  // namespace

Seeds directorySeeds() {
  // Keeps the directory's own answers out of the way. The script's still go out, since say() ends
  // the silence for one datagram and then restores it.
  const Step mute = silent(Servers::kDirectory);
  return {
      {.steps = {mute, {join}, {fromDirectory, channelV3(), 100}, {fromStranger, channelV4()}, {leave}}},
      {.setup = Setup::kFullLog | Setup::kDirectPath,
       .steps = {mute, {join, "", 2100}, {fromDirectory, channelV4(), 100}, {fromDirectory, channelV3(), 100}}},
      {.network = Network::ipv6Only, .steps = {mute, {join}, {fromDirectory, channelV4(), 100}, moveTo(Network::wifi)}},
      {.steps = {mute, {join}, {fromDirectory, channelV3(DirectoryCode::kDynamicKeyExpired), 1000}, {leave}}},
      {.steps = {silent(Servers::kDirectory | Servers::kRelays), {join}, {fromDirectory, channelV3(), 13'000, 1}}},
      {.steps = {mute, {startEchoTest}, {fromDirectory, listV1(), 100}, {fromDirectory, listV2()}, {stopEchoTest}}},
      {.steps = {mute, kStartTest, {fromDirectory, listV2(), 300}, kStopTest}},
  };
}

Seeds tcpSeeds() {
  // Points the engine at the scripted TCP server, so it must come before the join or the test that
  // is to use it.
  const Step configure{setParameters, std::string(R"({"rtc.kavc_list":[")") + kTcpHost + R"("],"rtc.kavc_port":)" +
                                          std::to_string(kTcpPort) + "}"};
  const std::string answer = channelV3();
  const std::string refusal = channelV3(DirectoryCode::kInvalidChannelName);
  // The second seed cuts one answer after 1 and after 21 bytes. The first cut splits the 16-bit
  // length in front, and the last piece carries another answer behind the rest. The third sends
  // two refusals in one write, and the fourth stops after 9 bytes.
  return {
      {.steps = {configure, {join}, {stream, answer, 100}, {leave}}},
      {.steps = {configure,
                 {join},
                 {stream, answer.substr(0, 1)},
                 {stream, answer.substr(1, 20), 600},
                 {stream, answer.substr(21) + channelV4()}}},
      {.setup = Setup::kFullLog,
       .steps = {configure, {join}, {stream, refusal + refusal, 1000}, {hangUp, "", 3000}, {stream, channelV4()}}},
      {.steps = {configure, {join}, {stream, answer.substr(0, 9), 12'000}, moveTo(Network::ipv6Only)}},
      {.steps = {configure, {startEchoTest}, {stream, listV1() + listV2(), 100}, {stopEchoTest}}},
      {.steps = {configure, kStartTest, {stream, listV2(), 100}, kStopTest}},
  };
}

Seeds lastMileSeeds() {
  // A relay can send only to a client that it has heard. These 100 ms give the first ping time to
  // arrive; before that, say() sends nothing and the pongs would be lost.
  const Step firstPing{wait, "", 100};
  // With the relays silent, the script's pongs are the only ones. The last two seeds leave the
  // relays to answer as well.
  const Step mute = silent(Servers::kRelays);
  return {
      {.setup = Setup::kFullLog, .steps = {mute, kStartTest, firstPing, pongs(100, 100, 1), kStopTest}},
      {.steps = {mute, kStartTest, firstPing, pongs(20, 500, 5), {join}, {leave}}},
      {.steps = {kStartTest, firstPing, pongs(3, 1, 1), {fromStranger, pongs(0, 0, 0).bytes, 5000}}},
      {.steps = {kStartTest, firstPing, moveTo(Network::ipv6Only), {fromDirectory, listV2(), 5000}, pongs(1, 0, 1)}},
  };
}

Seeds reportSeeds() {
  // The offset of seq in the header, by which repeats of one acknowledgement can confirm one
  // report after another.
  constexpr uint8_t kSeqAt = 4;
  const Step mute = silent(Servers::kReport);
  const Step report{sendReport, "a report"};
  // In the first seed the repeat raises 1 to 2, and a stranger acknowledges 3. The last seed cuts
  // the header after 8 bytes, where the four bytes of seq from offset 4 end.
  return {
      {.steps = {mute,
                 report,
                 report,
                 report,
                 {fromReportServer, acknowledgement(1), 0, 1, kSeqAt, 1},
                 {fromStranger, acknowledgement(3), 5000}}},
      {.steps = {mute, {join, "", 6000}, {fromReportServer, acknowledgement(1), 100, 5, kSeqAt, 1}, {leave}}},
      {.steps = {mute, {sendReport, "one of many", 0, 100}, {suspend, "\7"}, {fromReportServer, acknowledgement(9)}}},
      {.steps = {mute,
                 report,
                 moveTo(Network::ipv6Only),
                 report,
                 moveTo(Network::mobile2G),
                 report,
                 {fromReportServer, acknowledgement(2).substr(0, 8), 5000}}},
  };
}

}  // namespace sorvan::test::fuzz
