/*
 * Pins the byte layout of the engine's commands, so that a changed field order or width is
 * noticed. Each case gives the header and the body as hex and a function that fills the fields.
 * Integers are little-endian, and a string follows its 16-bit length. Many numeric fields get
 * neighbouring but different values, so two that are swapped show up in the bytes.
 */
#include "engine/packets/commands.h"

#include <gtest/gtest.h>

#include "tests/sessions/packets/wire_format.h"

namespace sorvan::test {
namespace {

TEST(Commands, PackToTheirKnownBytes) {
  // The header opens with the length of the whole packet, itself included: 6 bytes of header and
  // 11 of body make 17, or 0x11. The command's number is in its last two bytes.
  expectLayout<CmdStartService>({"110000000100"}, "0300636667040064617461", [](auto& p) {
    p.configDir = "cfg";
    p.dataDir = "data";
  });
  // Without a body these three differ in their number alone, so they share one expectation.
  expectLayout<CmdStopService, CmdLeaveChannel, CmdGetProfile>({"060000000200", "060000000400", "060000000c00"}, "",
                                                               [](auto&) {});
  expectLayout<CmdJoinChannel>({"220000000300"}, "080706050403020103006b657905006c6f62627902006869a1860100",
                               [](auto& p) {
                                 // Eight different bytes, which come out as 08 to 01 and so prove
                                 // both width and byte order.
                                 p.joinTime = 0x0102'0304'0506'0708;
                                 p.channelKey = "key";
                                 p.channelName = "lobby";
                                 p.info = "hi";
                                 p.uid = 100001;
                               });
  expectLayout<CmdSetParameters>({"0a0000000500"}, "02007b7d", [](auto& p) { p.parameters = "{}"; });
  expectLayout<CmdGetParameters>({"0d0000000600"}, "05005b226b225d", [](auto& p) { p.keys = R"(["k"])"; });
  expectLayout<CmdEchoTest>({"070000000900"}, "01", [](auto& p) { p.start = true; });
  expectLayout<CmdCallRate>({"130000000a00"}, "02006331ffffffff0300626164", [](auto& p) {
    p.callId = "c1";
    // Negative, to show that the sign takes all four bytes: ffffffff.
    p.rating = -1;
    p.description = "bad";
  });
  expectLayout<CmdSetProfile>({"0b0000000b00"}, "02007b7d01", [](auto& p) {
    p.profile = "{}";
    p.merge = true;
  });
  expectLayout<CmdNetworkInfo>(
      {"430000000d00"},
      "0700312e322e332e340700312e322e332e3103003a3a3203003a3a31a1860100a2860100a3860100c4ffffffa5"
      "8601000400686f6d65050030613a3162",
      [](auto& p) {
        p.ipv4 = "1.2.3.4";
        p.ipv4_gateway = "1.2.3.1";
        p.ipv6 = "::2";
        p.ipv6_gateway = "::1";
        p.type = 100001;
        p.subtype = 100002;
        p.level = 100003;
        // Comes out as c4ffffff, the two's complement of 60 in four bytes.
        p.rssi = -60;
        p.asu = 100005;
        p.ssid = "home";
        p.bssid = "0a:1b";
      });
  expectLayout<CmdSetVideoCanvas>({"160000000e00"}, "a1860100bc9a78563412ff7f02000000", [](auto& p) {
    p.uid = 100001;
    p.view = 0x7fff'1234'5678'9abc;
    p.renderMode = 2;
  });
  // The explicit length keeps the zero byte, at which a plain literal would end and leave the
  // string empty.
  expectLayout<CmdVendorMessage>({"0a0000000f00"}, "020000ff", [](auto& p) { p.data = std::string("\x00\xff", 2); });
  expectLayout<CmdReportMessage>({"0f0000001000"}, "0300726570a2860100", [](auto& p) {
    p.data = "rep";
    p.reserved = 100002;
  });
  expectLayout<CmdWebAgentVideoStats>({"1a0000001100"}, "010000f0a1860100feffffffa3860100a4860100", [](auto& p) {
    // Has its top bit set, so it only fits a field that is read as unsigned.
    p.uid = 0xF000'0001;
    p.stat1 = 100001;
    p.stat2 = -2;
    p.stat3 = 100003;
    p.stat4 = 100004;
  });
}

// The value needs more than 32 bits. If either direction cut it, 0x56789abc would come back.
TEST(Commands, ACanvasCarriesAWholePointer) {
  CmdSetVideoCanvas canvas;
  canvas.view = 0x7fff'1234'5678'9abc;
  EXPECT_EQ(unpack<CmdSetVideoCanvas>(pack_to_string(canvas).value()).value().view, canvas.view);
}

}  // namespace
}  // namespace sorvan::test
