/*
 * Pins the bytes of the packets exchanged with the ICE server and between members. Ids are strings
 * with a length in front, uids are 32-bit numbers, and lists carry a count. Types that share a
 * body are filled by one function, so a field added to just one of them breaks the shared check.
 */
#include "sessions/packets/ice_packets.h"
#include "tests/sessions/packets/wire_format.h"

namespace sorvan::test {
namespace {

TEST(WireFormatTest, IcePackets) {
  // The three differ only in the last pair of the header. The length 0x20 is 6 + 12 + 10 + 4 = 32.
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
    // A 16-bit number: 1004 is written ec03, which makes the packet two bytes longer than those
    // above.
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
        // A member is an id and a uid, 2 + 8 + 4 = 14 bytes here. Two of them and their count
        // bring the 34 bytes of the ping to 64, or 0x40.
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
        // The keys of this detail are 32-bit numbers, while those in the directory packets are
        // strings.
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
        // A single address, so no count stands before it, unlike localAddresses in the join.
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
        // Both ids come before both uids on the wire, so the pairs are not interleaved.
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
        // On the wire stunId sits between the two ids, and the addresses come before the uids.
        p.stunId = "stunId-3";
        p.toId = "toId-4";
        p.toAddresses = {{.ip = "127.0.0.5", .ports = {1006, 1007}}, {.ip = "127.0.0.8", .ports = {1009, 1010}}};
        p.fromUid = 100011;
        p.toUid = 100012;
        // Sent with all 32 bits, although the delay it is compared with has 16.
        p.rtt = 100013;
        p.detail = {{100014, "detail-15"}};
      });
  // The second pair of the header is c900 here and c800 in the packets above. A ping and its pong
  // share one body, and ts takes eight bytes so that it can be returned whole.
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

}  // namespace
}  // namespace sorvan::test
