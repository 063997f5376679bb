/*
 * Sends media records through their packet forms and back, partly against fixed bytes, to pin down
 * what survives the wire. localRecord() makes the record, send() packs it through Outgoing, and
 * receive() unpacks it and adds the link and tick of kArrival. expectArrived() then checks the
 * fields common to all kinds.
 */
#include "sessions/media_conversion.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace sorvan::test {
namespace {

constexpr Arrival kArrival{.link = 9, .tick = 777};

template <class Record>
Record localRecord() {
  Record record;
  record.seq = 0x0304;
  // Wider than the 16 bits that the packets carry: 0xAB0506 arrives as 0x0506.
  record.ts = 0xAB0506;
  record.payload = "hi";
  return record;
}

template <class Packet>
std::string send(auto& record) {
  // The 1 and the 2 are the first two numbers after the packet header; the 2 comes back as the
  // uid.
  return *pack_to_string(Outgoing<Packet>(1, 2, record));
}

template <class Packet>
auto receive(const std::string& bytes) {
  auto message = *unpack<Packet>(bytes);
  return toRecord(message, kArrival);
}

void expectArrived(const media_packet_t& record) {
  EXPECT_EQ(std::tie(record.uid, record.seq, record.length, record.ts, record.recv_ts, record.link, record.payload),
            std::tuple(2U, 0x0304, 2, 0x0506U, 777U, 9, "hi"));
}

TEST(MediaConversionTest, AudioCrossesALinkAndItsSenderKeepsThePayload) {
  auto sent = localRecord<audio_packet_t>();
  sent.codec = 7;
  sent.info = 8;
  const std::string bytes = send<PAudioData_v2>(sent);
  EXPECT_EQ(bytes, fromHex("1d00 0100 1900 01000000 02000000 0403 0605 0900 07 08000000 0200 6869"));
  // send() takes the record by reference and could move the payload out. The sender must still
  // have it afterwards.
  EXPECT_EQ(sent.payload, "hi");

  const audio_packet_t relayed = receive<PAudioData_v2>(bytes);
  expectArrived(relayed);
  EXPECT_EQ(std::tie(relayed.codec, relayed.info, relayed.regular), std::tuple(7, 8U, 1));

  const audio_packet_t direct =
      receive<PAudioData_p2p>(fromHex("1e00 0100 1900 01000000 02000000 0403 0605 0900 07 fe 08000000 0200 6869"));
  expectArrived(direct);
  EXPECT_EQ(std::tie(direct.codec, direct.info, direct.regular), std::tuple(7, 8U, 0));
}

TEST(MediaConversionTest, VideoCrossesALinkWithoutItsFlags) {
  auto sent = localRecord<video_packet_t>();
  std::tie(sent.info, sent.mark1, sent.mark2, sent.kind, sent.stream, sent.codec, sent.flags, sent.ext) =
      std::tuple(7, 8, 9, 3, kVideoStreamLow, 10, 0xFF, 11);
  const std::string bytes = send<PVideoData3>(sent);
  // Kind 3 sits in the upper half of the byte 31. The flags, 0xFF in the record, do not show up
  // and arrive as 0.
  EXPECT_EQ(bytes,
            fromHex("2600 0100 6700 01000000 02000000 0403 0605 07000000 08 09 31 0a fd 0b 0000 00000000 0200 6869"));

  const video_packet_t got = receive<PVideoData3>(bytes);
  expectArrived(got);
  EXPECT_EQ(std::tie(got.info, got.mark1, got.mark2, got.kind, got.stream, got.codec, got.flags, got.ext),
            std::tuple(7U, 8, 9, 3, kVideoStreamLow, 10, 0, 11));
  EXPECT_EQ(got.retransmitted, 0);
  // The packet type decides, not the bytes: read as a resend, the same bytes are marked as
  // retransmitted.
  EXPECT_EQ(receive<PVideoRexferRes_v3>(bytes).retransmitted, 1);
}

TEST(MediaConversionTest, TheOlderVideoFormsKnowTwoKindsAndTwoCodecs) {
  struct Case {
    uint8_t kind, codec, frameFlags, receivedKind, receivedCodec;
  };
  // Kind 0 sets 0x80, kind 2 sets 0x10 and codec 1 sets 0x08. Other values set no bit and are read
  // back as kind 0 and codec 3, so kind 1 with codec 5 becomes 0x00 and returns as 0 and 3.
  for (const Case& test : {Case{0, 1, 0x88, 0, 1}, Case{2, 0, 0x10, 2, 3}, Case{1, 5, 0x00, 0, 3}}) {
    auto sent = localRecord<video_packet_t>();
    std::tie(sent.kind, sent.codec, sent.info) = std::tuple(test.kind, test.codec, 7);
    const std::string bytes = send<PVideoDataHigh>(sent);
    EXPECT_EQ(unpack<PVideoDataHigh>(bytes)->frameFlags, test.frameFlags);

    const video_packet_t got = receive<PVideoDataHigh>(bytes);
    expectArrived(got);
    EXPECT_EQ(std::tie(got.kind, got.codec, got.info, got.stream),
              std::tuple(test.receivedKind, test.receivedCodec, 7U, 0));
  }

  // The last byte, 0x90, has the bits of both kinds; kind 0 wins.
  const std::string bothKinds = fromHex("1b00 0100 5b00 01000000 02000000 0403 0605 0200 6869 07000000 90");
  EXPECT_EQ(receive<PVideoDataLow>(bothKinds).kind, 0);
  EXPECT_EQ(receive<PVideoDataLow>(bothKinds).stream, 1);
  EXPECT_EQ(receive<PVideoDataMedium>(bothKinds).stream, 2);

  const video_packet_t oldest = receive<PVideoData>(bothKinds);
  EXPECT_EQ(std::tie(oldest.info, oldest.codec), std::tuple(1U, 3));
}

TEST(MediaConversionTest, MessagesCrossALink) {
  auto sent = localRecord<broadcast_packet_t>();
  // The same record is sent twice, so its payload has to survive the first sending.
  expectArrived(receive<PBroadcastPacket3>(send<PBroadcastPacket3>(sent)));
  expectArrived(receive<PVendorData>(send<PVendorData>(sent)));
}

}  // namespace
}  // namespace sorvan::test
