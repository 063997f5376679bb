/*
 * Pins the exact bytes of control and observation packets. Each expectLayout call takes the packet
 * types that share a body, one header in hex per type, the body in hex and a function that fills
 * the fields. Numbers go low byte first, and strings and lists have a 16-bit count in front. Test
 * values rise by one in wire order, so two swapped fields of the same width show up as a
 * difference.
 */
#include "media/packets/control_packets.h"
#include "media/packets/observation_packets.h"
#include "tests/sessions/packets/wire_format.h"

namespace sorvan::test {
namespace {

using namespace rtc::netob;

TEST(WireFormatTest, ControlPackets) {
  // The header is six bytes and begins with the length of the whole packet. Here that is 0x12 =
  // 18: 6 for the header, 4 for target, 2 for the string length and 6 for "rtcp-2". The value
  // 100001 is 0x186a1, written a1860100.
  expectLayout<PVideoRtcp>({"120003000000"}, "a18601000600727463702d32", [](auto& p) {
    p.target = 100001;
    p.rtcp = "rtcp-2";
  });
  // With no body the length is the header's own 6, and the packets differ only in the second pair
  // of bytes.
  expectLayout<PMuteAudio, PMuteVideo, PQuit, PUnmuteAudio, PUnmuteVideo>(
      {"060001000000", "060004000000", "060005000000", "060006000000", "060007000000"}, "", [](auto&) {});
  expectLayout<PNetOb>({"110008000000"}, "09007061796c6f61642d31", [](auto& p) { p.payload = "payload-1"; });
  expectLayout<PUnsupportedAudioCodec, PUnsupportedVideoCodec>({"0c000a000000", "0c000b000000"}, "040001020304",
                                                               [](auto& p) {
                                                                 // Each codec takes one byte after the count, so the
                                                                 // body is 2 + 4 bytes and the packet 12.
                                                                 p.codecs = {1, 2, 3, 4};
                                                               });
  expectLayout<PPeerState>({"0c0000000200"}, "a18601000200", [](auto& p) {
    p.state = 100001;
    // Two bytes wide, unlike the four of state, so widening it would change the length as well as
    // the body.
    p.networkType = 2;
  });
}

TEST(WireFormatTest, ObservationPackets) {
  // Sixteen numbers of four bytes and the header make 70, or 0x46. The two quality values come
  // last here but straight after seq in the packets below.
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
        // Designated initializers must follow the order of declaration, so reordering the struct
        // breaks the build here as well as the bytes. The block has no count in front, since there
        // is exactly one of it.
        p.sent = {.bwe = 100005,
                  .lost = 100006,
                  .rtt = 100007,
                  .kbps = 100008,
                  .fps = 100009,
                  .sendPk = 100010,
                  .qp = 100011,
                  .height = 100012,
                  .width = 100013};
        // These nine values mirror sent in number but not in meaning, so the two blocks cannot
        // share one type. With the four leading fields there are 22 numbers, and 6 + 88 = 94, or
        // 0x5e.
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
        // Each user has eight bytes between jitter and maxLst that this test leaves at zero. A
        // user thus takes 6 * 4 + 8 = 32 bytes, and the packet 6 + 44 + 2 + 64 = 116, or 0x74.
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
        // Two users are needed to show that the second starts right after the first. Each has 15
        // numbers, so the length is 6 + 16 + 36 + 2 + 120 = 180, or 0xb4. Unlike received in
        // p_lastmile_video_ob, a user has no fps, and packets comes after the picture size and
        // streamType.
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

}  // namespace
}  // namespace sorvan::test
