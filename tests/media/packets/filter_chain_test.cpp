/*
 * Checks the order and early stop of a filter chain, and the totals of a packet time counter.
 */
#include "media/packets/filter_chain.h"

#include <gtest/gtest.h>

#include "media/packets/packet_observer_filter.h"

namespace sorvan::test {
namespace {

// Signs the payload before returning, so the payload spells the order of the filters run, the
// consuming one included.
struct Signer : AudioPacketFilter {
  explicit Signer(char name, int result = kPassPacket) : name(name), result(result) {}

  int filter(audio_packet_t& record) override {
    record.payload += name;
    return result;
  }

  char name;
  int result;
};

TEST(FilterChainTest, RunsByPriorityThenByArrivalUntilAFilterConsumesThePacket) {
  Signer a('a'), b('b'), c('c'), refusing('!', -3);
  FilterChain<AudioPacketFilter> chain;
  audio_packet_t record;
  EXPECT_EQ(chain.run(record), kPassPacket);

  chain.add(b, 5);
  chain.add(c, 5);
  chain.add(a, 1);
  EXPECT_EQ(chain.run(record), kPassPacket);
  EXPECT_EQ(record.payload, "abc");

  // Joins behind a at priority 1 and adds "a!" to the old "abc"; b and c no longer run.
  chain.add(refusing, 1);
  EXPECT_EQ(chain.run(record), -3);
  EXPECT_EQ(record.payload, "abca!");
}

TEST(PacketTimeCounterTest, GivesEachPacketOnceAndKeepsAWrappingTimeOutOfTheCount) {
  PacketTimeCounter counter;
  counter.add(0xFFFFFFFF);
  // 0xFFFFFFFF + 8 wraps to 7 in 32 bits; a carry into the count would make it 3.
  counter.add(8);
  const auto totals = counter.take();
  EXPECT_EQ(totals.count, 2);
  EXPECT_EQ(totals.ms, 7);
  EXPECT_EQ(counter.take().count, 0);
}

}  // namespace
}  // namespace sorvan::test
