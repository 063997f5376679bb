// Every packet against bytes that were computed apart from this code, so that a mistake shared by the writer and the
// reader still shows.

#include <gtest/gtest.h>

#include "media/packets/audio_report.h"
#include "media/packets/control_packets.h"
#include "media/packets/observation_packets.h"
#include "media/packets/video_billing.h"
#include "sessions/packets/directory_packets.h"
#include "sessions/packets/ice_packets.h"
#include "sessions/packets/media_packets.h"
#include "sessions/packets/relay_packets.h"
#include "sessions/packets/relay_report_packets.h"
#include "tests/support/hex.h"

namespace sorvan::test {
namespace {

using namespace rtc::netob;

std::string packToHex(const packet& message) { return toHex(pack_to_string(message).value_or("")); }

// What a Packet reads from `bytes`, packed again; nothing when it runs short.
template <class Packet>
std::optional<std::string> reread(std::string_view bytes) {
  const auto message = unpack<Packet>(bytes);
  return message ? std::optional(packToHex(*message)) : std::nullopt;
}

void expectBytes(const packet& message, decltype(reread<PQuit>) read, const std::string& hex) {
  EXPECT_EQ(packToHex(message), hex);
  const std::string bytes = fromHex(hex);
  EXPECT_EQ(read(bytes), hex);
  EXPECT_EQ(read(bytes + "more"), hex);
  for (size_t size = 0; size < bytes.size(); ++size) EXPECT_FALSE(read(bytes.substr(0, size))) << size << " of " << hex;
}

// Packets that share `body`, each behind its own header. `fill` sets their fields by name.
template <class... Packets>
void expectLayout(const std::array<const char*, sizeof...(Packets)>& headers, const std::string& body,
                  const auto& fill) {
  auto header = headers.begin();
  const auto expectOne = [&]<class Packet>(Packet message) {
    fill(message);
    expectBytes(message, reread<Packet>, *header++ + body);
  };
  (expectOne(Packets()), ...);
}

TEST(WireFormatTest, DirectoryPackets) {
  expectLayout<PGetKav_v1, PGetKav_v2>({"130000001c00", "130000002600"}, "0b0076656e646f724b65792d31",
                                       [](auto& p) { p.vendorKey = "vendorKey-1"; });
  expectLayout<PGetKav_Res_v1>({"180000001d00"}, "a186010002007f000002eb037f000004ed03", [](auto& p) {
    p.code = 100001;
    p.addresses = {{.ip = parse_ipv4("127.0.0.2"), .port = 1003}, {.ip = parse_ipv4("127.0.0.4"), .port = 1005}};
  });
  expectLayout<PCreateChannelAndGetAddrs_v3, PCreateChannelAndGetAddrs_v4>(
      {"430000002400", "430000002800"},
      "0110a5d4e800000005006b65792d320d006368616e6e656c4e616d652d330600696e666f2d34010005006b65792d3508006465746169"
      "6c2d36a7860100",
      [](auto& p) {
        p.ts = 1'000'000'000'001;
        p.key = "key-2";
        p.channelName = "channelName-3";
        p.info = "info-4";
        p.detail = {{"key-5", "detail-6"}};
        p.uid = 100007;
      });
  expectLayout<PCreateChannelAndGetAddrs_Res_v3>(
      {"5f0000002500"},
      "a1860100a2860100a38601000410a5d4e8000000070065787472612d35020000007f000006ef0308007469636b65742d3800007f0000"
      "09f20309007469636b65742d3131010006006b65792d3132090064657461696c2d3133",
      [](auto& p) {
        p.code = 100001;
        p.cid = 100002;
        p.uid = 100003;
        p.serverTs = 1'000'000'000'004;
        p.extra = "extra-5";
        p.relays = {{.ip = parse_ipv4("127.0.0.6"), .port = 1007, .ticket = "ticket-8"},
                    {.ip = parse_ipv4("127.0.0.9"), .port = 1010, .ticket = "ticket-11"}};
        p.detail = {{"key-12", "detail-13"}};
      });
  expectLayout<PGetKav_Res_v2>(
      {"2e0000002700"}, "a1860100020009003132372e302e302e320200eb03ec0309003132372e302e302e350200ee03ef03",
      [](auto& p) {
        p.code = 100001;
        p.addresses = {{.ip = "127.0.0.2", .ports = {1003, 1004}}, {.ip = "127.0.0.5", .ports = {1006, 1007}}};
      });
  expectLayout<PCreateChannelAndGetAddrs_Res_v4>(
      {"640000002900"},
      "a1860100a2860100a38601000410a5d4e8000000070065787472612d3502000000040006070809f20309007469636b65742d31310000"
      "04000c0d0e0ff80309007469636b65742d3137010006006b65792d3138090064657461696c2d3139",
      [](auto& p) {
        p.code = 100001;
        p.cid = 100002;
        p.uid = 100003;
        p.serverTs = 1'000'000'000'004;
        p.extra = "extra-5";
        p.relays = {{.ip = {6, 7, 8, 9}, .port = 1010, .ticket = "ticket-11"},
                    {.ip = {12, 13, 14, 15}, .port = 1016, .ticket = "ticket-17"}};
        p.detail = {{"key-18", "detail-19"}};
      });
}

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

TEST(WireFormatTest, MediaPackets) {
  expectLayout<PAudioData_v2, PAudioRexferRes_v2>(
      {"240001001900", "240001001b00"}, "a1860100a2860100eb03ec03100006a786010009007061796c6f61642d38", [](auto& p) {
        p.cid = 100001;
        p.uid = 100002;
        p.seq = 1003;
        p.ts = 1004;
        p.rest = 16;
        p.codec = 6;
        p.info = 100007;
        p.payload = "payload-8";
      });
  expectLayout<PAudioRexferReq_v2, PVideoRexferReq_v3>({"180001001a00", "180001006800"},
                                                       "a1860100a2860100a38601000200ec03ed03", [](auto& p) {
                                                         p.cid = 100001;
                                                         p.uid = 100002;
                                                         p.peer = 100003;
                                                         p.seqs = {1004, 1005};
                                                       });
  expectLayout<PVideoData, PVendorData, PBroadcastPacket3>(
      {"1d0001003f00", "1d0001006000", "1d0001006100"}, "a1860100a2860100eb03ec0309007061796c6f61642d35", [](auto& p) {
        p.cid = 100001;
        p.uid = 100002;
        p.seq = 1003;
        p.ts = 1004;
        p.payload = "payload-5";
      });
  expectLayout<PVideoDataHigh, PVideoDataLow, PVideoDataMedium>(
      {"220001005700", "220001005b00", "220001006500"}, "a1860100a2860100eb03ec0309007061796c6f61642d35a686010007",
      [](auto& p) {
        p.cid = 100001;
        p.uid = 100002;
        p.seq = 1003;
        p.ts = 1004;
        p.payload = "payload-5";
        p.info = 100006;
        p.frameFlags = 7;
      });
  expectLayout<PVideoData3, PVideoRexferRes_v3>(
      {"2e0001006700", "2e0001006900"},
      "a1860100a2860100eb03ec03a586010006070809410b0000000000000a007061796c6f61642d3132", [](auto& p) {
        p.cid = 100001;
        p.uid = 100002;
        p.seq = 1003;
        p.ts = 1004;
        p.info = 100005;
        p.mark1 = 6;
        p.mark2 = 7;
        p.kindAndStream = 8;
        p.codec = 9;
        p.flags = 65;
        p.ext = 11;
        p.payload = "payload-12";
      });
  expectLayout<PAudioData_p2p>({"250001001900"}, "a1860100a2860100eb03ec0310000607a886010009007061796c6f61642d39",
                               [](auto& p) {
                                 p.cid = 100001;
                                 p.uid = 100002;
                                 p.seq = 1003;
                                 p.ts = 1004;
                                 p.len = 16;
                                 p.codec = 6;
                                 p.flags = 7;
                                 p.extra = 100008;
                                 p.payload = "payload-9";
                               });
}

TEST(WireFormatTest, IcePackets) {
  expectLayout<p_quit_ice, p_quit_ice_reply, p_peer_change_addr>({"2000c8000500", "2000c8000600", "2000c8001600"},
                                                                 "0a007265736f757263652d3108007065657249642d32a3860100",
                                                                 [](auto& p) {
                                                                   p.resource = "resource-1";
                                                                   p.peerId = "peerId-2";
                                                                   p.uid = 100003;
                                                                 });
  expectLayout<p_ping_ice2>({"2200c8000c00"}, "0a007265736f757263652d3108007065657249642d32a3860100ec03", [](auto& p) {
    p.resource = "resource-1";
    p.peerId = "peerId-2";
    p.uid = 100003;
    p.seq = 1004;
  });
  expectLayout<p_pong_ice2>(
      {"4000c8000d00"},
      "0a007265736f757263652d3108007065657249642d32a3860100ec03020008007065657249642d35a686010008007065657249642d37"
      "a8860100",
      [](auto& p) {
        p.resource = "resource-1";
        p.peerId = "peerId-2";
        p.uid = 100003;
        p.seq = 1004;
        p.peers = {{.peerId = "peerId-5", .uid = 100006}, {.peerId = "peerId-7", .uid = 100008}};
      });
  expectLayout<p_join_ice3>(
      {"6200c8001200"},
      "0b0076656e646f724b65792d310a007265736f757263652d3208007065657249642d33a4860100020009003132372e302e302e350200"
      "ee03ef0309003132372e302e302e380200f103f2030100ab860100090064657461696c2d3132",
      [](auto& p) {
        p.vendorKey = "vendorKey-1";
        p.resource = "resource-2";
        p.peerId = "peerId-3";
        p.uid = 100004;
        p.localAddresses = {{.ip = "127.0.0.5", .ports = {1006, 1007}}, {.ip = "127.0.0.8", .ports = {1009, 1010}}};
        p.detail = {{100011, "detail-12"}};
      });
  expectLayout<p_join_ice3_reply>(
      {"6500c8001300"},
      "a18601000a007265736f757263652d3208007065657249642d33a486010009003132372e302e302e350200ee03ef0302000800706565"
      "7249642d38a986010009007065657249642d3130ab8601000100ac860100090064657461696c2d3133",
      [](auto& p) {
        p.code = 100001;
        p.resource = "resource-2";
        p.peerId = "peerId-3";
        p.uid = 100004;
        p.publicAddress = {.ip = "127.0.0.5", .ports = {1006, 1007}};
        p.peers = {{.peerId = "peerId-8", .uid = 100009}, {.peerId = "peerId-10", .uid = 100011}};
        p.detail = {{100012, "detail-13"}};
      });
  expectLayout<p_stun_request3>(
      {"3c00c8001400"},
      "0a007265736f757263652d31080066726f6d49642d320600746f49642d33a4860100a58601000100a6860100080064657461696c2d37",
      [](auto& p) {
        p.resource = "resource-1";
        p.fromId = "fromId-2";
        p.toId = "toId-3";
        p.fromUid = 100004;
        p.toUid = 100005;
        p.detail = {{100006, "detail-7"}};
      });
  expectLayout<p_start_stun3>(
      {"6f00c8001500"},
      "0a007265736f757263652d31080066726f6d49642d3208007374756e49642d330600746f49642d34020009003132372e302e302e3502"
      "00ee03ef0309003132372e302e302e380200f103f203ab860100ac860100ad8601000100ae860100090064657461696c2d3135",
      [](auto& p) {
        p.resource = "resource-1";
        p.fromId = "fromId-2";
        p.stunId = "stunId-3";
        p.toId = "toId-4";
        p.toAddresses = {{.ip = "127.0.0.5", .ports = {1006, 1007}}, {.ip = "127.0.0.8", .ports = {1009, 1010}}};
        p.fromUid = 100011;
        p.toUid = 100012;
        p.rtt = 100013;
        p.detail = {{100014, "detail-15"}};
      });
  expectLayout<p_ping_peer2, p_pong_peer2>(
      {"3400c9001000", "3400c9001100"},
      "0a007265736f757263652d31080066726f6d49642d320600746f49642d33a4860100a58601000610a5d4e8000000", [](auto& p) {
        p.resource = "resource-1";
        p.fromId = "fromId-2";
        p.toId = "toId-3";
        p.fromUid = 100004;
        p.toUid = 100005;
        p.ts = 1'000'000'000'006;
      });
}

TEST(WireFormatTest, ControlPackets) {
  expectLayout<PVideoRtcp>({"120003000000"}, "a18601000600727463702d32", [](auto& p) {
    p.target = 100001;
    p.rtcp = "rtcp-2";
  });
  expectLayout<PMuteAudio, PMuteVideo, PQuit, PUnmuteAudio, PUnmuteVideo>(
      {"060001000000", "060004000000", "060005000000", "060006000000", "060007000000"}, "", [](auto&) {});
  expectLayout<PNetOb>({"110008000000"}, "09007061796c6f61642d31", [](auto& p) { p.payload = "payload-1"; });
  expectLayout<PUnsupportedAudioCodec, PUnsupportedVideoCodec>({"0c000a000000", "0c000b000000"}, "040001020304",
                                                               [](auto& p) {
                                                                 p.codecs = {1, 2, 3, 4};
                                                               });
  expectLayout<PPeerState>({"0c0000000200"}, "a18601000200", [](auto& p) {
    p.state = 100001;
    p.networkType = 2;
  });
}

TEST(WireFormatTest, ObservationPackets) {
  expectLayout<p_lastmile_ob>(
      {"460063000200"},
      "a1860100a2860100a3860100a4860100a5860100a6860100a7860100a8860100a9860100aa860100ab860100ac860100ad860100ae86"
      "0100af860100b0860100",
      [](auto& p) {
        p.uid = 100001;
        p.seq = 100002;
        p.codec = 100003;
        p.sPkCount = 100004;
        p.rPkCount = 100005;
        p.netType = 100006;
        p.poorDevice = 100007;
        p.PkLst = 100008;
        p.frameLst = 100009;
        p.rtt = 100010;
        p.jitter = 100011;
        p.frames = 100012;
        p.interleave = 100013;
        p.maxLst = 100014;
        p.dQos = 100015;
        p.uQos = 100016;
      });
  expectLayout<p_lastmile_video_ob>(
      {"5e0063000300"},
      "a1860100a2860100a3860100a4860100a5860100a6860100a7860100a8860100a9860100aa860100ab860100ac860100ad860100ae86"
      "0100af860100b0860100b1860100b2860100b3860100b4860100b5860100b6860100",
      [](auto& p) {
        p.uid = 100001;
        p.seq = 100002;
        p.dQos = 100003;
        p.uQos = 100004;
        p.sent = {.bwe = 100005,
                  .lost = 100006,
                  .rtt = 100007,
                  .kbps = 100008,
                  .fps = 100009,
                  .sendPk = 100010,
                  .qp = 100011,
                  .height = 100012,
                  .width = 100013};
        p.received = {.lost3rd = 100014,
                      .lost4th = 100015,
                      .rtt = 100016,
                      .kbps = 100017,
                      .fps = 100018,
                      .packets = 100019,
                      .qp = 100020,
                      .height = 100021,
                      .width = 100022};
      });
  expectLayout<p_lastmile_audio_stat>(
      {"740063000400"},
      "a1860100a2860100a3860100a4860100a5860100a6860100a7860100a8860100a9860100aa860100ab8601000200ac860100ad860100"
      "ae860100af860100b08601000000000000000000b1860100b2860100b3860100b4860100b5860100b68601000000000000000000b786"
      "0100",
      [](auto& p) {
        p.uid = 100001;
        p.seq = 100002;
        p.dQos = 100003;
        p.uQos = 100004;
        p.codec = 100005;
        p.frames = 100006;
        p.interleave = 100007;
        p.sPkCount = 100008;
        p.netType = 100009;
        p.poorDevice = 100010;
        p.cpu = 100011;
        p.users = {
            {.uid = 100012, .PkLst = 100013, .frameLst = 100014, .rtt = 100015, .jitter = 100016, .maxLst = 100017},
            {.uid = 100018, .PkLst = 100019, .frameLst = 100020, .rtt = 100021, .jitter = 100022, .maxLst = 100023}};
      });
  expectLayout<p_lastmile_video_stat>(
      {"b40063000500"},
      "a1860100a2860100a3860100a4860100a5860100a6860100a7860100a8860100a9860100aa860100ab860100ac860100ad8601000200"
      "ae860100af860100b0860100b1860100b2860100b3860100b4860100b5860100b6860100b7860100b8860100b9860100ba860100bb86"
      "0100bc860100bd860100be860100bf860100c0860100c1860100c2860100c3860100c4860100c5860100c6860100c7860100c8860100"
      "c9860100ca860100cb860100",
      [](auto& p) {
        p.uid = 100001;
        p.seq = 100002;
        p.dQos = 100003;
        p.uQos = 100004;
        p.sent = {.bwe = 100005,
                  .lost = 100006,
                  .rtt = 100007,
                  .kbps = 100008,
                  .fps = 100009,
                  .sendPk = 100010,
                  .qp = 100011,
                  .height = 100012,
                  .width = 100013};
        p.users = {{.uid = 100014,
                    .lost3rd = 100015,
                    .lost4th = 100016,
                    .rtt = 100017,
                    .kbps = 100018,
                    .qp = 100019,
                    .height = 100020,
                    .width = 100021,
                    .streamType = 100022,
                    .packets = 100023,
                    .frames = 100024,
                    .complete = 100025,
                    .decSuc = 100026,
                    .decFail = 100027,
                    .render = 100028},
                   {.uid = 100029,
                    .lost3rd = 100030,
                    .lost4th = 100031,
                    .rtt = 100032,
                    .kbps = 100033,
                    .qp = 100034,
                    .height = 100035,
                    .width = 100036,
                    .streamType = 100037,
                    .packets = 100038,
                    .frames = 100039,
                    .complete = 100040,
                    .decSuc = 100041,
                    .decFail = 100042,
                    .render = 100043}};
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
