/*
 * Pins the bytes of the directory requests and answers, whose versions differ mainly in how they
 * write an address. A version that shares a body with another is checked in the same call, and one
 * with its own form gets a separate layout.
 */
#include "commons/net/ip_address.h"
#include "sessions/packets/directory_packets.h"
#include "tests/sessions/packets/wire_format.h"

namespace sorvan::test {
namespace {

TEST(WireFormatTest, DirectoryPackets) {
  expectLayout<PGetKav_v1, PGetKav_v2>({"130000001c00", "130000002600"}, "0b0076656e646f724b65792d31",
                                       [](auto& p) { p.vendorKey = "vendorKey-1"; });
  expectLayout<PGetKav_Res_v1>({"180000001d00"}, "a186010002007f000002eb037f000004ed03", [](auto& p) {
    p.code = 100001;
    // The address goes out in reading order as 7f000002, but port 1003 as eb03, low byte first.
    p.addresses = {{.ip = parse_ipv4("127.0.0.2"), .port = 1003}, {.ip = parse_ipv4("127.0.0.4"), .port = 1005}};
  });
  expectLayout<PCreateChannelAndGetAddrs_v3, PCreateChannelAndGetAddrs_v4>(
      {"430000002400", "430000002800"},
      "0110a5d4e800000005006b65792d320d006368616e6e656c4e616d652d330600696e666f2d34010005006b65792d3508006465746169"
      "6c2d36a7860100",
      [](auto& p) {
        // A 64-bit time leads the body and uid closes it, after the variable-length detail.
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
        // Each relay begins with two bytes that are zero here, before the four of the address.
        p.relays = {{.ip = parse_ipv4("127.0.0.6"), .port = 1007, .ticket = "ticket-8"},
                    {.ip = parse_ipv4("127.0.0.9"), .port = 1010, .ticket = "ticket-11"}};
        p.detail = {{"key-12", "detail-13"}};
      });
  expectLayout<PGetKav_Res_v2>(
      {"2e0000002700"}, "a1860100020009003132372e302e302e320200eb03ec0309003132372e302e302e350200ee03ef03",
      [](auto& p) {
        p.code = 100001;
        // This version writes the address as text with its length, followed by a counted list of
        // ports, so one host can offer several.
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
        // The address is now a counted list of bytes: 0400 stands before 06070809. That adds two
        // bytes to each relay compared with the answer above.
        p.relays = {{.ip = {6, 7, 8, 9}, .port = 1010, .ticket = "ticket-11"},
                    {.ip = {12, 13, 14, 15}, .port = 1016, .ticket = "ticket-17"}};
        p.detail = {{"key-18", "detail-19"}};
      });
}

}  // namespace
}  // namespace sorvan::test
