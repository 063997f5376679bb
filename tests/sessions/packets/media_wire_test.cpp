/*
 * Pins the bytes of audio, video and message packets. They open with cid and uid, and the data
 * packets go on with 16-bit seq and ts, then the fields of their own kind. A resend answer has the
 * same body as the data it repeats and differs in the header.
 */
#include "sessions/packets/media_packets.h"
#include "tests/sessions/packets/wire_format.h"

namespace sorvan::test {
namespace {

TEST(WireFormatTest, MediaPackets) {
  expectLayout<PAudioData_v2, PAudioRexferRes_v2>(
      {"240001001900", "240001001b00"}, "a1860100a2860100eb03ec03100006a786010009007061796c6f61642d38", [](auto& p) {
        p.cid = 100001;
        p.uid = 100002;
        p.seq = 1003;
        p.ts = 1004;
        // Two bytes on the wire, 1000, followed by a single byte for codec.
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
                                                         // The sequence numbers are a counted list, so one
                                                         // request can ask for several packets.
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
        // Here info and frameFlags follow the payload, whereas PVideoData3 has its extra fields in
        // front of it.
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
        // Seven bytes lie between flags and the payload length. The first is this 11, and the rest
        // are zero here.
        p.ext = 11;
        p.payload = "payload-12";
      });
  // The header has the same second and third pair as PAudioData_v2, so it does not tell the two
  // apart. The body has one more byte, flags after codec, which moves everything behind it.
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

}  // namespace
}  // namespace sorvan::test
