/*
 * Checks the sealing of packets with a key taken from the call's parameters. The same filter works
 * both ways: a packet with uid 0 is our own and gets sealed, and one with a sender's uid gets
 * opened. The tests therefore seal a packet, set its uid and filter it again. The seconds of the
 * server clock go into the header and are compared on arrival, so the fixture sets that clock
 * first.
 */
#include "media/call/packet_encryption.h"

#include <numeric>
#include <thread>

#include <gtest/gtest.h>

#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "media/bridge/call_route.h"
#include "tests/support/hex.h"
#include "tests/support/temp_folder.h"

namespace sorvan::test {
namespace {

// Appears in the expected bytes as 6553f100.
constexpr uint64_t kServerSeconds = 1'700'000'000;
constexpr uint32_t kSender = 7;

struct PacketEncryptionTest : testing::Test {
  PacketEncryptionTest() { setServerClock(kServerSeconds); }

  void setServerClock(uint64_t seconds) { call.setServerTime(seconds * kMsPerSecond, tick_ms()); }

  // Changes the fixture's one call, but an encryption made earlier keeps the key that it was built
  // with. This lets two keys exist side by side.
  std::unique_ptr<PacketEncryption> withMasterKey(const std::string& key) {
    call.setChannelName("lobby");
    call.parameters().session.masterKey.setValue(key);
    return std::make_unique<PacketEncryption>(call);
  }

  static video_packet_t local(const std::string& payload) {
    return {{.seq = 258, .ts = tick_ms(), .payload = payload}};
  }

  // Gives a sealed packet as its receiver sees it. Setting the uid makes the next pass through the
  // filter open it.
  video_packet_t onTheWire(const std::string& payload) const {
    video_packet_t packet = local(payload);
    EXPECT_EQ(encryption->filter(packet), kPassPacket);
    packet.uid = kSender;
    return packet;
  }

  // Takes a copy, so one sealed packet can be tried several times.
  bool passes(video_packet_t packet) const { return encryption->filter(packet) == kPassPacket; }

  TempFolder folder;
  EngineContext engine{{.vendorKey = "vendor-key"}};
  CallContext call{engine, folder.path()};
  // Declared last, because its initializer already uses the call.
  std::unique_ptr<PacketEncryption> encryption = withMasterKey("open sesame");
};

TEST_F(PacketEncryptionTest, SpeaksTheWireFormat) {
  // The header is 10 bytes, high byte first: seconds, sequence 258 as 0102, plain length and the
  // sum of the plain bytes. For "hello" that sum is 532, or 0214. The sealed text follows in whole
  // blocks of 16, so 16 bytes need one block and 17 need two.
  const std::pair<std::string, std::string> cases[] = {
      {"hello", "6553f100 0102 0005 0214 0847a3588d091dfef776687fa0908af5"},
      {"0123456789abcdef", "6553f100 0102 0010 0462 a8f5d6ecbd6bdebc1ca6139ef40b20b9"},
      {"0123456789abcdefg",
       "6553f100 0102 0011 04c9 a8f5d6ecbd6bdebc1ca6139ef40b20b9 33d5cbb451a76d16f2f6a767b5e06556"},
  };
  for (const auto& [plain, hex] : cases) {
    video_packet_t packet = onTheWire(plain);
    EXPECT_EQ(toHex(packet.payload), toHex(fromHex(hex)));
    EXPECT_EQ(packet.length, packet.payload.size());

    EXPECT_EQ(encryption->filter(packet), kPassPacket);
    EXPECT_EQ(packet.payload, plain);
    EXPECT_EQ(packet.length, plain.size());
  }
}

TEST_F(PacketEncryptionTest, TheChecksumAddsUnsignedBytesAndWraps) {
  const video_packet_t packet = onTheWire(std::string(1000, '\xff'));
  // 1000 bytes of 255 add up to 255000, or 3e418, of which the low 16 bits e418 remain. Signed
  // bytes would give fc18.
  EXPECT_EQ(toHex(packet.payload.substr(0, 10)), toHex(fromHex("6553f100 0102 03e8 e418")));
}

TEST_F(PacketEncryptionTest, LeavesOnlyBroadcastAudioInTheClear) {
  audio_packet_t audio{{.seq = 258, .ts = tick_ms(), .payload = "hello"}};
  EXPECT_EQ(encryption->filter(audio), kPassPacket);
  EXPECT_EQ(audio.payload, "hello");

  audio.regular = 1;
  EXPECT_EQ(encryption->filter(audio), kPassPacket);
  EXPECT_EQ(audio.payload, onTheWire("hello").payload);
  // The broadcast packet that was let through is not counted.
  EXPECT_EQ(encryption->sentAudio.take().count, 1);
}

TEST_F(PacketEncryptionTest, SendsNothingThatIsEmptyOrTooLong) {
  // 1416 bytes must be both sealed and opened, while one byte more is already refused on sending.
  EXPECT_TRUE(passes(onTheWire(std::string(1416, 'x'))));
  EXPECT_FALSE(passes(local(std::string(1417, 'x'))));
  EXPECT_FALSE(passes(local("")));
}

TEST_F(PacketEncryptionTest, DropsWhatWasDamagedOrIsNotOurs) {
  const std::pair<const char*, void (*)(video_packet_t&)> damages[] = {
      {"another sequence", [](auto& packet) { ++packet.seq; }},
      {"cut short", [](auto& packet) { packet.payload.pop_back(); }},
      {"header only", [](auto& packet) { packet.payload.resize(10); }},
      {"longer than any", [](auto& packet) { packet.payload.resize(10 + 1456); }},
      {"a length beyond its end", [](auto& packet) { packet.payload[7] = 17; }},
      {"a flipped bit", [](auto& packet) { packet.payload.back() ^= 1; }},
  };
  // The cuts leave no whole number of blocks or no block at all. 1456 bytes are whole blocks, so
  // there the size alone must decide. Byte 7 is the low byte of the length, and 17 is more than
  // the one block holds. The flipped bit leaves header and size in order, so it shows only after
  // opening.
  for (const auto& [name, damage] : damages) {
    video_packet_t packet = onTheWire("hello");
    damage(packet);
    EXPECT_FALSE(passes(packet)) << name;
  }
  EXPECT_EQ(encryption->receivedVideo.take().count, 0);

  video_packet_t packet = onTheWire("hello");
  EXPECT_NE(withMasterKey("open barley")->filter(packet), kPassPacket);
}

TEST_F(PacketEncryptionTest, ClocksMayDifferByLessThanThirtySeconds) {
  const video_packet_t packet = onTheWire("hello");
  // The limit is the same both ways: 29 seconds off still pass, 30 do not.
  for (const int skew : {-30, -29, 29, 30}) {
    setServerClock(kServerSeconds + skew);
    EXPECT_EQ(passes(packet), std::abs(skew) < 30) << skew;
  }
}

TEST_F(PacketEncryptionTest, SealsAPayloadWhereItLiesInTheRoomThatItsRouteLeaves) {
  const CallRoute route{.sink = nullptr, .stage = withMasterKey("open sesame")};
  // Lengths on both sides of 16 and 64, and the longest that may be sent.
  for (const size_t length : {1, 15, 16, 17, 63, 64, 65, 1000, 1416}) {
    std::string plain(length, '\0');
    // The bytes run from 0xF9 to 0xFF, all above 127, so that a sum of signed bytes would come out
    // wrong.
    for (size_t i = 0; i < length; ++i) plain[i] = static_cast<char>(0xFF - i % 7);
    video_packet_t packet = local("");
    // Leaves room around the payload for header and padding. The unchanged address below shows
    // that sealing did not move it to a new block.
    route.fill(packet.payload, plain.data(), plain.size());
    const char* block = packet.payload.data();

    ASSERT_TRUE(route.passes(packet)) << length;
    EXPECT_EQ(packet.payload.data(), block) << length;
    const auto byteSum = [](uint32_t sum, char byte) { return sum + static_cast<unsigned char>(byte); };
    const auto sum = static_cast<uint16_t>(std::accumulate(plain.begin(), plain.end(), 0U, byteSum));
    EXPECT_EQ(toHex(packet.payload.substr(8, 2)),
              toHex(std::string{static_cast<char>(sum >> 8), static_cast<char>(sum)}))
        << length;

    packet.uid = kSender;
    ASSERT_TRUE(route.passes(packet)) << length;
    EXPECT_EQ(packet.payload, plain);
  }
}

TEST_F(PacketEncryptionTest, ServesSeveralThreadsWhileTheWorkerMovesOn) {
  constexpr int kPackets = 500;
  std::vector<std::thread> threads;
  for (const char filler : {'a', 'b', 'c', 'd'}) {
    threads.emplace_back([this, plain = std::string(1000, filler)] {
      for (int i = 0; i < kPackets; ++i) {
        video_packet_t packet = onTheWire(plain);
        ASSERT_EQ(encryption->filter(packet), kPassPacket);
        ASSERT_EQ(packet.payload, plain);
      }
    });
  }
  // Moves the clock and clears the channel name and the key while the threads run. A packet sealed
  // a second earlier must still open, and the encryption must go on with the key that it took at
  // the start.
  setServerClock(kServerSeconds + 1);
  call.setChannelName("");
  call.parameters().resetCallScoped();
  for (std::thread& thread : threads) thread.join();

  // Counted after the join, when nothing is added any more: 4 threads of 500 packets, 2000 each
  // way.
  EXPECT_EQ(encryption->sentVideo.take().count, threads.size() * kPackets);
  EXPECT_EQ(encryption->receivedVideo.take().count, threads.size() * kPackets);
}

}  // namespace
}  // namespace sorvan::test
