#include "commons/net/ip_address.h"
#include "media/packets/audio_report.h"
#include "media/packets/video_billing.h"
#include "sessions/packets/relay_packets.h"
#include "sessions/packets/relay_report_packets.h"
#include "tests/sessions/packets/wire_format.h"

namespace sorvan::test {
namespace {

TEST(WireFormatTest, RelayPackets) {
  expectLayout<PQuitKav>({"0e0001000300"}, "a1860100a2860100", [](auto& p) {
    p.cid = 100001;
    p.uid = 100002;
  });
  expectLayout<PPing2_v2>({"180001001400"}, "a1860100a2860100eb030410a5d4e8000000", [](auto& p) {
    p.cid = 100001;
    p.uid = 100002;
    p.seq = 1003;
    p.ts = 1'000'000'000'004;
  });
  expectLayout<PSpeakerReport>(
      {"350001001500"},
      "a1860100a2860100a3860100ec03ed030610a5d4e8000000ef03f003f103f203f303f4030200f503f6030f1011fa03", [](auto& p) {
        p.cid = 100001;
        p.uid = 100002;
        p.stat = {.window = {.begin = 100003, .expected = 1004, .duration = 1005, .start = 1'000'000'000'006},
                  .byteRate = 1007,
                  .base = 1008,
                  .j100 = 1009,
                  .j95 = 1010,
                  .j90 = 1011,
                  .j80 = 1012,
                  .history = {1013, 1014},
                  .lost = 15,
                  .lateLost = 16,
                  .plainLost = 17,
                  .delay = 1018};
      });
  expectLayout<PListenerAudioReport_v2, PListenerVideoReport>(
      {"470001001600", "470001004600"},
      "a1860100a2860100a386010002007f00000403ed7f00000603efa8860100f103f2030b10a5d4e8000000f403f503f603f703f803f903"
      "0200fa03fb03141516ff03",
      [](auto& p) {
        p.cid = 100001;
        p.uid = 100002;
        p.peer = 100003;
        p.relays = {{.ip = parse_ipv4("127.0.0.4"), .port = htons(1005)},
                    {.ip = parse_ipv4("127.0.0.6"), .port = htons(1007)}};
        p.stat = {.window = {.begin = 100008, .expected = 1009, .duration = 1010, .start = 1'000'000'000'011},
                  .byteRate = 1012,
                  .base = 1013,
                  .j100 = 1014,
                  .j95 = 1015,
                  .j90 = 1016,
                  .j80 = 1017,
                  .history = {1018, 1019},
                  .lost = 20,
                  .lateLost = 21,
                  .plainLost = 22,
                  .delay = 1023};
      });
  expectLayout<PTestCommand, PBroadcastPacket, PUserReport>({"190001001d00", "190001001f00", "190001002200"},
                                                            "a1860100a286010009007061796c6f61642d33", [](auto& p) {
                                                              p.cid = 100001;
                                                              p.uid = 100002;
                                                              p.payload = "payload-3";
                                                            });
  expectLayout<PAudioReport_v4>(
      {"2a0001002300"}, "a1860100a2860100a3860100a4860100ed03ee030710a5d4e8000000f003f103f203f303", [](auto& p) {
        p.cid = 100001;
        p.uid = 100002;
        p.peer = 100003;
        p.stat = {.begin = 100004, .expected = 1005, .duration = 1006, .start = 1'000'000'000'007};
        p.delay = 1008;
        p.bufferDelay = 1009;
        p.loss = 1010;
        p.extra = 1011;
      });
  expectLayout<PPing1_v3>({"1c0001002600"}, "a1860100a2860100eb03a48601000510a5d4e8000000", [](auto& p) {
    p.cid = 100001;
    p.uid = 100002;
    p.seq = 1003;
    p.audioSent = 100004;
    p.ts = 1'000'000'000'005;
  });
  expectLayout<PPong1_v3>(
      {"340001002700"}, "a1860100a2860100eb03a4860100a5860100a68601000710a5d4e80000000810a5d4e80000000100a9860100f203",
      [](auto& p) {
        p.cid = 100001;
        p.uid = 100002;
        p.seq = 1003;
        p.clientTx = 100004;
        p.serverRx = 100005;
        p.serverTx = 100006;
        p.echoedTs = 1'000'000'000'007;
        p.serverTs = 1'000'000'000'008;
        p.peerRtt = {{100009, 1010}};
      });
  expectLayout<PPingET, PPongET>({"0a0001004000", "0a0001004100"}, "e903ea03", [](auto& p) {
    p.seq = 1001;
    p.ts = 1002;
  });
  expectLayout<PLoginKav_v5>(
      {"340001004400"}, "a1860100a2860100a38601000410a5d4e80000000100a5860100080064657461696c2d3608007469636b65742d37",
      [](auto& p) {
        p.cid = 100001;
        p.uid = 100002;
        p.proto = 100003;
        p.ts = 1'000'000'000'004;
        p.detail = {{100005, "detail-6"}};
        p.ticket = "ticket-7";
      });
  expectLayout<PLoginKavRes_v2>({"1a0001004500"}, "a1860100a2860100a38601000410a5d4e8000000", [](auto& p) {
    p.res = 100001;
    p.unused1 = 100002;
    p.unused2 = 100003;
    p.serverTs = 1'000'000'000'004;
  });
  expectLayout<PVideoBitrateReq>({"160001005200"}, "a1860100a2860100a3860100a4860100", [](auto& p) {
    p.cid = 100001;
    p.uid = 100002;
    p.peer = 100003;
    p.stream = 100004;
  });
  expectLayout<PVideoBitrateRes, PStreamSubscriptionRes>({"160001005300", "160001005f00"},
                                                         "a1860100a2860100a3860100a4860100", [](auto& p) {
                                                           p.cid = 100001;
                                                           p.uid = 100002;
                                                           p.unused1 = 100003;
                                                           p.unused2 = 100004;
                                                         });
  expectLayout<PVideoDownlinkStat>({"1f0001005600"}, "a1860100a2860100a386010004a58601000000000000000000", [](auto& p) {
    p.cid = 100001;
    p.uid = 100002;
    p.peer = 100003;
    p.level = 4;
    p.figure = 100005;
  });
  expectLayout<PStreamSubscriptionReq>({"160001005e00"}, "a1860100a286010000000000a3860100", [](auto& p) {
    p.cid = 100001;
    p.uid = 100002;
    p.streams = 100003;
  });
  expectLayout<PVideoSwitchStreamReq>({"160001006400"}, "a1860100a2860100a3860100a4860100", [](auto& p) {
    p.cid = 100001;
    p.from = 100002;
    p.to = 100003;
    p.value = 100004;
  });
  expectLayout<PPresenterReport>(
      {"330001006600"}, "a1860100a2860100030200ec03ed03ee03ef03f003f1030af303f403f503f603f703f803f903fa0313fc03fd03",
      [](auto& p) {
        p.cid = 100001;
        p.uid = 100002;
        p.unused = 3;
        p.entries = {
            {.unused = {1004, 1005, 1006, 1007, 1008, 1009}, .loss = 10, .cleanKbps = 1011, .lossyKbps = 1012},
            {.unused = {1013, 1014, 1015, 1016, 1017, 1018}, .loss = 19, .cleanKbps = 1020, .lossyKbps = 1021}};
      });
  expectLayout<PVideoBilling_v2>(
      {"340001006400"}, "a1860100a2860100a3860100a48601000200a5860100a6860100ef03f003f103aa860100ab860100f403f503f603",
      [](auto& p) {
        p.cid = 100001;
        p.uid = 100002;
        p.profile = 100003;
        p.flags = 100004;
        p.peers = {{.uid = 100005, .state = 100006, .width = 1007, .height = 1008, .fps = 1009},
                   {.uid = 100010, .state = 100011, .width = 1012, .height = 1013, .fps = 1014}};
      });
}

TEST(WireFormatTest, AListenerNamesAnIpv6RelayByItsPortAlone) {
  PListenerAudioReport_v2 report;
  report.relays = {ListenerRelay::of(ip::to_address("127.0.0.4", 0x0102)),
                   ListenerRelay::of(ip::to_address("::1", 0x0304))};
  EXPECT_NE(pack_to_string(report)->find(fromHex("0200 7f000004 0102 00000000 0304")), std::string::npos);
}

}  // namespace
}  // namespace sorvan::test
