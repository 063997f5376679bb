/*
 * Feeds simulated packets with chosen send and arrival times to a receive statistic and checks the
 * loss, delay and byte rate of its windows. receive() plays a stream and moves the fixture's time
 * past it, so that successive calls join without a gap. calculate() then closes the next window
 * and leaves it in data, so packets must be added before it is asked.
 */
#include "media/quality/receive_stat.h"

#include <algorithm>
#include <map>
#include <vector>

#include <gmock/gmock.h>

#include "media/quality/stale_numbering.h"
#include "tests/support/log_capture.h"

namespace sorvan::test {
namespace {

constexpr uint32_t kDeferMs = 5000;
constexpr uint32_t kWindowMs = 1000;
constexpr uint64_t kStart = 1'000'000;
constexpr uint64_t kMuchLater = kStart + 200'000;

struct ReceiveStatTest : testing::Test {
  static constexpr int kNever = -1;

  // Packets of 100 bytes, sent `spacingMs` apart. `delays` names by their index those that come late, or never.
  void receive(uint16_t firstSeq, int count, int spacingMs = 20, std::map<int, int> delays = {}) {
    // Sorted by arrival, so that a late packet is added after those that overtook it, as a
    // receiver would see it.
    std::multimap<uint64_t, int> byArrival;
    for (int i = 0; i < count; ++i) {
      if (delays[i] != kNever) byArrival.emplace(time + i * spacingMs + delays[i], i);
    }
    for (const auto& [arrival, i] : byArrival) stat.add(firstSeq + i, time + i * spacingMs + senderClock, arrival, 100);
    time += count * spacingMs;
  }

  bool calculate(uint64_t now = kMuchLater) { return stat.calculate(now, kWindowMs, data); }

  ReceiveStat stat{kDeferMs};
  simple_receive_stat_data data;
  uint64_t time = kStart;
  uint64_t senderClock = 0;
};

TEST_F(ReceiveStatTest, JudgesLossAndDelayAcrossTheWrapOfSequenceAndTimestamp) {
  std::map<int, int> delays = {{10, 399}, {11, 400}, {12, 500}, {13, 799}, {14, 800}, {15, 100}};
  for (int i = 60; i < 70; ++i) delays[i] = kNever;
  // The stamps start at 65000 and pass 65535 with the 28th packet; the sequence wraps after 36
  // packets.
  senderClock = 65000 - kStart;
  receive(65500, 100, 20, delays);

  ASSERT_TRUE(calculate());
  EXPECT_EQ(AudioReportStat::fields(data.window), std::make_tuple(65500, 100, 1980, kStart));
  EXPECT_EQ(data.byteRate, 90 * 100 * 1000 / 1980);
  // Ten packets never came. The one that is 800 ms late makes eleven in lateLost, and the four
  // from 400 ms upwards make fourteen in lost, while 399 ms is still in time.
  EXPECT_EQ(std::tie(data.plainLost, data.lateLost, data.lost), std::make_tuple(10, 11, 14));
  // Of the 90 arrivals 84 have no delay; then come 100, 399, 400, 500, 799 and 800, which puts the
  // 95th percentile at 399.
  EXPECT_EQ(std::tie(data.base, data.j100, data.j95, data.j90), std::make_tuple(0, 800, 399, 0));
}

TEST_F(ReceiveStatTest, WindowsWaitForTheDeferTimeAndFollowEachOtherWithoutOverlap) {
  receive(1, 400, 20, {{52, kNever}});
  EXPECT_FALSE(calculate(kStart + 5500));
  // With 5000 ms deferred, the packets sent from 0 to 1000 ms are ripe, which are 51. At 5500 only
  // half a window was.
  ASSERT_TRUE(calculate(kStart + 6000));
  EXPECT_EQ(std::tie(data.window.begin, data.window.expected, data.plainLost), std::make_tuple(1, 51, 0));

  // Stragglers of a window that is closed count for nothing.
  stat.add(50, 0, time, 100);
  stat.add(51, 0, time, 100);
  ASSERT_TRUE(calculate(kStart + 8000));
  EXPECT_EQ(std::tie(data.window.begin, data.window.expected, data.plainLost), std::make_tuple(52, 100, 1));
  EXPECT_EQ(data.j100, 0);
}

TEST_F(ReceiveStatTest, AWindowCoversElevenTo2499Sequences) {
  const std::pair<int, bool> cases[] = {{10, false}, {11, true}, {2499, true}, {2500, false}, {2501, false}};
  for (const auto& [expected, judged] : cases) {
    stat.reset();
    stat.add(1, 0, kStart, 100);
    // Two packets are enough, because the window is measured by its sequence numbers and not by
    // what arrived.
    stat.add(expected, 2000, kStart + 2000, 100);
    EXPECT_EQ(calculate(), judged) << expected;
  }
}

TEST_F(ReceiveStatTest, TheByteRateOfAVeryLongWindowUsesItsFullDuration) {
  receive(1, 17, 4096);
  ASSERT_TRUE(calculate());
  // Sixteen gaps of 4096 ms make 65536, which wraps to 0 in the reported duration, so the byte
  // rate cannot be derived from that field.
  EXPECT_EQ(data.window.duration, 0);
  EXPECT_EQ(data.byteRate, 17 * 100 * 1000 / 65536);
  EXPECT_EQ(data.lost, 0);
}

TEST_F(ReceiveStatTest, APacketStampedBeforeItsPredecessorIsNotAMinuteEarly) {
  senderClock = -kStart;
  stat.add(1, 2, kStart + 2, 100);
  // Stamp 0 after stamp 2 is a step of -2; taken as an unsigned 16 bit step it would be 65534 ms.
  stat.add(2, 0, kStart + 300, 100);
  time += 320;
  receive(3, 98);
  ASSERT_TRUE(calculate());
  EXPECT_EQ(std::tie(data.lost, data.j100), std::make_tuple(0, 300));
}

// A sender whose quit was lost is back a second later, counting from 0 again.
TEST_F(ReceiveStatTest, JudgesASenderWhoCountsAfreshWithinTenSecondsOfHisOldNumbersStandingStill) {
  constexpr uint64_t kTick = 2000;
  const struct {
    const char* newNumbers;
    int oldFirst;
  } cases[] = {{"seem to lie behind the old", 5000}, {"lie far beyond the old", 40000}};

  for (const auto& each : cases) {
    SCOPED_TRACE(each.newNumbers);
    stat.reset();
    std::vector<simple_receive_stat_data> windows;
    const auto call = [&](int firstSeq, uint64_t start, int count) {
      for (int i = 0; i < count; ++i) {
        const uint64_t now = start + i * 20;
        stat.add(firstSeq + i, now, now, 100);
        if (now % kTick == 0 && calculate(now)) windows.push_back(data);
      }
    };
    constexpr int kOldCount = 500;
    constexpr uint64_t kOldEnd = kStart + kOldCount * 20;
    call(each.oldFirst, kStart, kOldCount);
    // After 5499 the new 0 looks 5499 numbers old; after 40499 it looks 25037 numbers ahead across
    // the wrap.
    call(0, kOldEnd + 1000, 1000);

    const auto fresh = std::ranges::find_if(windows, [](const auto& window) { return window.window.begin < 1000; });
    ASSERT_NE(fresh, windows.end());
    EXPECT_LE(fresh->window.start, kOldEnd + kStaleNumberingMs);
    for (const simple_receive_stat_data& window : windows) EXPECT_EQ(window.plainLost, 0) << window.window.begin;
  }
}

TEST_F(ReceiveStatTest, StartsAfreshRatherThanGrow) {
  LogCapture log;
  receive(1, 2500, 1);
  EXPECT_EQ(log.count("Receive Stat is to reset"), 1);

  // Copies of a single sequence number force a reset too, so it is not only the span of numbers
  // that is bounded.
  for (int i = 0; i < 6000; ++i) stat.add(7, 0, time++, 100);
  EXPECT_EQ(log.count("Receive Stat is to reset"), 2);
}

}  // namespace
}  // namespace sorvan::test
