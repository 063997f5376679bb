#include "media/call/packet_cache.h"

#include <malloc.h>

#include <cstddef>

#include <gtest/gtest.h>

// A sanitizer knows the exact figure, and without one the C library's will do for blocks this large.
extern "C" [[gnu::weak]] size_t __sanitizer_get_current_allocated_bytes();

namespace sorvan::test {
namespace {

ptrdiff_t allocatedBytes() {
  const size_t bytes = __sanitizer_get_current_allocated_bytes != nullptr ? __sanitizer_get_current_allocated_bytes()
                                                                          : mallinfo2().uordblks;
  return static_cast<ptrdiff_t>(bytes);
}

struct PacketCacheTest : testing::Test {
  void send(int count, int spacingMs, const std::string& payload = "frame") {
    for (int i = 0; i < count; ++i) {
      video_packet_t packet;
      packet.seq = nextSeq++;
      packet.ts = now += spacingMs;
      packet.payload = payload;
      ASSERT_EQ(cache.filter(packet), kPassPacket);
    }
  }

  bool holds(uint16_t seq) { return cache.find(seq, found); }

  int size() {
    int count = 0;
    for (int seq = 0; seq <= UINT16_MAX; ++seq) count += holds(seq) ? 1 : 0;
    return count;
  }

  VideoPacketCache cache;
  video_packet_t found;
  uint16_t nextSeq = 0;
  uint64_t now = 10'000;
};

TEST_F(PacketCacheTest, GivesBackVideoAsItWasSent) {
  video_packet_t sent{{.seq = 9, .ts = 1234, .payload = std::string(1500, 'v')}, 1, 2, 3, 4, 5, 6, 7, 8};
  cache.filter(sent);
  found.uid = 77;
  ASSERT_TRUE(holds(9));

  const auto fields = [](const video_packet_t& p) {
    return std::tie(p.seq, p.ts, p.payload, p.info, p.kind, p.stream, p.mark1, p.mark2, p.codec, p.flags, p.ext);
  };
  EXPECT_EQ(fields(found), fields(sent));
  EXPECT_EQ(found.uid, 77);

  // What is too long to keep must not leave its predecessor to answer for it.
  sent.payload += 'v';
  cache.filter(sent);
  EXPECT_FALSE(holds(9));
}

TEST(AudioPacketCacheTest, KeepsOnlyRegularAudio) {
  AudioPacketCache cache;
  audio_packet_t regular{{.seq = 1, .payload = "voice"}, /*info=*/5, /*regular=*/1, /*codec=*/6};
  audio_packet_t broadcast{{.seq = 2, .payload = "voice"}};
  EXPECT_EQ(cache.filter(regular), kPassPacket);
  EXPECT_EQ(cache.filter(broadcast), kPassPacket);

  audio_packet_t found;
  EXPECT_FALSE(cache.find(2, found));
  ASSERT_TRUE(cache.find(1, found));
  EXPECT_EQ(std::tie(found.payload, found.info, found.regular, found.codec), std::make_tuple("voice", 5, 1, 6));
}

TEST_F(PacketCacheTest, AFullCachePurgesByAgeAndThenDropsItsOldestForASecond) {
  send(301, 10);
  EXPECT_FALSE(holds(0));  // 3000 ms old
  EXPECT_TRUE(holds(1));

  send(50, 1);
  EXPECT_FALSE(holds(50));
  EXPECT_TRUE(holds(51));
  EXPECT_EQ(size(), 300);
}

TEST_F(PacketCacheTest, AFastStreamIsKeptForThreeSecondsAndNeverForAWholeCycle) {
  send(70'000, 2);
  EXPECT_TRUE(holds(nextSeq - 1500));
  EXPECT_FALSE(holds(nextSeq));
  EXPECT_LE(size(), 2001);
}

// As when a larger video profile is chosen in mid-call: the cache is no larger an hour on than after its first seconds.
TEST_F(PacketCacheTest, AFullCacheTakesLargerPayloadsInTheRoomThatItHas) {
  send(600, 10);
  const std::string larger(1400, 'v');
  const ptrdiff_t before = allocatedBytes();
  send(600, 10, larger);
  constexpr ptrdiff_t kSmallChange = 300 * 100;  // a hundred bytes for each packet kept
  EXPECT_LT(allocatedBytes() - before, kSmallChange);
}

}  // namespace
}  // namespace sorvan::test
