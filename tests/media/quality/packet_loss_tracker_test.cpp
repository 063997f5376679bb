/*
 * Checks a tracker that tells the first sighting of a 16 bit sequence number from a repeat, and
 * that lists the numbers skipped between the last packet and a new one.
 */
#include "media/quality/packet_loss_tracker.h"

#include <gmock/gmock.h>

#include "media/packets/packet_filter.h"

namespace sorvan::test {
namespace {

audio_packet_t numbered(uint16_t seq) {
  audio_packet_t packet;
  packet.seq = seq;
  return packet;
}

TEST(PacketLossTrackerTest, TellsEverySequenceApartInAnyOrderUntilHousekeeping) {
  PacketLossTracker tracker;
  const auto countPassed = [&tracker] {
    int passed = 0;
    // An odd stride visits each sequence once.
    for (uint32_t i = 0; i <= UINT16_MAX; ++i) passed += tracker.record(numbered(i * 40503)) == kPassPacket ? 1 : 0;
    return passed;
  };
  EXPECT_EQ(countPassed(), 65536);
  // The second round meets the same numbers and passes none of them; houseKeeping() makes the
  // tracker forget them, so the third passes them again.
  EXPECT_EQ(countPassed(), 0);
  tracker.houseKeeping();
  EXPECT_EQ(countPassed(), 65536);
}

TEST(PacketLossTrackerTest, FindsWhatIsMissingFromASmallForwardGap) {
  PacketLossTracker tracker;
  tracker.record(numbered(102));

  std::set<uint16_t> missing;
  EXPECT_TRUE(tracker.findMissing(numbered(105), 100, missing));
  EXPECT_THAT(missing, testing::ElementsAre(101, 103, 104));

  // From 200 to 249 the 48 numbers 201 to 248 are missing. A step of 50, a step back and a step
  // across the wrap report none.
  const struct {
    uint16_t last, seq;
    size_t missing;
  } cases[] = {{200, 201, 0}, {200, 202, 1}, {200, 249, 48}, {200, 250, 0},
               {200, 190, 0}, {65533, 2, 0}, {0xFFFF, 5, 0}};
  for (const auto& each : cases) {
    missing.clear();
    EXPECT_EQ(tracker.findMissing(numbered(each.seq), each.last, missing), each.missing > 0);
    EXPECT_EQ(missing.size(), each.missing) << each.last << " to " << each.seq;
  }
}

}  // namespace
}  // namespace sorvan::test
