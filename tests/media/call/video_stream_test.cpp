#include "media/call/video_stream.h"

#include <algorithm>
#include <iterator>
#include <set>

#include <gmock/gmock.h>

#include "commons/time/clock.h"
#include "media/packets/packet_filter.h"
#include "media/quality/stale_numbering.h"
#include "tests/support/manual_time.h"

namespace sorvan::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

struct VideoStreamTest : testing::Test, VideoStream::Listener {
  using Seqs = std::vector<uint16_t>;

  void requestVideoRetransmission(uint32_t /*uid*/, std::span<const uint16_t> seqs) override {
    requests.emplace_back(seqs.begin(), seqs.end());
  }
  void setMinPlayoutDelay(int32_t ms) override { delays.push_back(ms); }

  bool offer(uint16_t seq, bool resent = false) { return offer(stream, seq, resent); }

  static bool offer(VideoStream& to, uint16_t seq, bool resent = false) {
    video_packet_t packet;
    packet.seq = seq;
    packet.recv_ts = tick_ms();
    packet.retransmitted = resent ? video_packet_t::kRetransmitted : 0;
    return to.onPacket(packet) == kPassPacket;
  }

  void receive(int first, int count, const std::set<int>& except = {}) {
    for (int seq = first; seq < first + count; ++seq) {
      if (!except.contains(seq)) {
        ASSERT_TRUE(offer(seq)) << seq;
      }
    }
  }

  std::vector<Seqs> requestsDuring(std::chrono::milliseconds time) {
    advance(time);
    return std::exchange(requests, {});
  }

  TestLoop loop;
  VideoStream stream{loop, 7, *this};
  std::vector<Seqs> requests;
  std::vector<int32_t> delays;
};

TEST_F(VideoStreamTest, TakesEachSequenceOnceAndNothingOlderThanTheWindow) {
  receive(65534, 4);
  EXPECT_FALSE(offer(65535));
  EXPECT_FALSE(offer(0));
  EXPECT_FALSE(offer(65533));

  receive(2, 300, {45, 46});
  EXPECT_FALSE(offer(45));
  EXPECT_TRUE(offer(46));
  EXPECT_FALSE(offer(302 + 0xC000));
  EXPECT_TRUE(offer(301 + 0xC000));
}

TEST_F(VideoStreamTest, AsksOnlyForRealGapsFiveTimesARoundTripApart) {
  EXPECT_THAT(requestsDuring(3s), IsEmpty());
  receive(65530, 3);
  EXPECT_THAT(requestsDuring(3s), IsEmpty());

  stream.setRtt(150);  // counts as 200
  receive(65533, 6, {65535, 65536});
  EXPECT_THAT(requestsDuring(50ms), ElementsAre(Seqs{0, 65535}));
  EXPECT_TRUE(offer(0, /*resent=*/true));
  EXPECT_THAT(requestsDuring(200ms), IsEmpty());
  EXPECT_THAT(requestsDuring(50ms), ElementsAre(Seqs{65535}));
  EXPECT_THAT(requestsDuring(10s), SizeIs(3));

  // A later gap does not inherit those five.
  receive(3, 254, {255});
  EXPECT_THAT(requestsDuring(50ms), ElementsAre(Seqs{255}));
}

TEST_F(VideoStreamTest, AsksForNothingOverALinkThatIsTooSlow) {
  receive(1, 3, {2});
  stream.setRtt(2001);
  EXPECT_THAT(requestsDuring(1s), IsEmpty());
  stream.setRtt(2000);
  EXPECT_THAT(requestsDuring(1s), ElementsAre(Seqs{2}));
}

TEST_F(VideoStreamTest, FollowsALeapInTheNumbering) {
  receive(1, 10);
  receive(5000, 2);
  EXPECT_FALSE(offer(5000));

  const auto asked = requestsDuring(50ms);
  ASSERT_THAT(asked, ElementsAre(SizeIs(64), SizeIs(64), SizeIs(64), SizeIs(62)));
  EXPECT_EQ(asked.front().front(), 4999);
  EXPECT_EQ(asked.back().back(), 5002 - 256);
}

TEST_F(VideoStreamTest, StartsAfreshWhenForTenSecondsEverythingHasSeemedTooOld) {
  receive(5000, 10);
  advance(10s);
  EXPECT_FALSE(offer(0));
  advance(1ms);
  EXPECT_TRUE(offer(1));
  EXPECT_FALSE(offer(1));  // the packet that began the window is its first from then on
  receive(2, 3, {3});
  EXPECT_THAT(requestsDuring(50ms), ElementsAre(Seqs{3}));
}

// On a slow link the last answer to a gap can come long after the stream stood still.
TEST_F(VideoStreamTest, AnAnswerLongAfterTheStreamStoodStillFillsItsGap) {
  receive(1, 40, {30});
  advance(10500ms);
  requests.clear();

  EXPECT_FALSE(offer(20, /*resent=*/true));
  EXPECT_TRUE(offer(30, /*resent=*/true));
  receive(41, 3);
  EXPECT_FALSE(offer(35, /*resent=*/true));
  EXPECT_THAT(requestsDuring(1s), IsEmpty());
}

// A broadcaster whose quit was lost is back half a second later, before he is missed, and counts from 0 again.
TEST_F(VideoStreamTest, StartsAfreshTenSecondsAfterTheOldNumberingLastMovedOn) {
  constexpr int kOldTop = 299;
  constexpr int kOldBase = kOldTop - 255;  // of the 256 that the window holds
  constexpr auto kSpacing = 66ms;          // 15 packets a second
  const auto everyTenth = [] {
    std::set<int> lost;
    for (int seq = 0; seq < kOldTop; seq += 10) lost.insert(seq);
    return lost;
  };
  const struct {
    const char* oldCall;
    std::set<int> lost;
  } cases[] = {{"left gaps, which the new numbering fills", everyTenth()}, {"left no gaps", {}}};

  for (const auto& each : cases) {
    SCOPED_TRACE(each.oldCall);
    VideoStream returning{loop, 8, *this};
    for (int seq = 0; seq <= kOldTop; ++seq) {
      if (!each.lost.contains(seq)) offer(returning, seq);
    }
    const uint64_t lastMovedOn = tick_ms();
    advance(500ms);  // in which the gaps are asked for
    requests.clear();

    std::set<int> early;
    int seq = 0;
    for (; tick_ms() <= lastMovedOn + kStaleNumberingMs; advance(kSpacing)) {
      if (offer(returning, seq)) early.insert(seq);
      ++seq;
    }
    std::set<int> filled;
    std::ranges::copy_if(each.lost, std::inserter(filled, filled.end()),
                         [&](int gap) { return gap >= kOldBase && gap < seq; });
    EXPECT_EQ(early, filled);
    EXPECT_THAT(requests, IsEmpty());  // he never sent what his old numbering lacks

    std::set<int> refusedLater;
    for (const int last = seq + 60; seq < last; ++seq, advance(kSpacing)) {
      if (!offer(returning, seq)) refusedLater.insert(seq);
    }
    EXPECT_THAT(refusedLater, IsEmpty());
  }
}

// Only his own packets that keep coming, longer than an answer takes after the window last moved on and without moving
// it on, say that a sender counts afresh.
TEST_F(VideoStreamTest, NeitherAnswersNorEarlyStragglersPutOffARequest) {
  const struct {
    const char* late;
    std::chrono::milliseconds after;                 // the window last moved on
    std::vector<std::pair<uint16_t, bool>> packets;  // sequence, and whether it answers a request
  } cases[] = {
      {"one copy of his own", 400ms, {{5, false}}},
      {"two answers", 400ms, {{5, true}, {1, true}}},
      {"two stragglers of his own, a little sooner than an answer", 310ms, {{4, false}, {3, false}}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.late);
    VideoStream standing{loop, 8, *this};
    for (const uint16_t seq : {1, 5}) offer(standing, seq);
    advance(each.after);
    for (const auto& [seq, isAnswer] : each.packets) {
      offer(standing, seq, isAnswer);
      advance(10ms);
    }
    requests.clear();
    EXPECT_THAT(requestsDuring(1s), Contains(Contains(2)));
  }
}

TEST_F(VideoStreamTest, AGrownWindowKeepsItsPacketsAndStillSeesNewGaps) {
  receive(65000, 3000);
  advance(1s);  // makes room for 546
  EXPECT_FALSE(offer(67990 % 65536));

  receive(68000, 10, {68005});
  EXPECT_THAT(requestsDuring(50ms), ElementsAre(Seqs{68005 % 65536}));
  receive(68010, 500);
  EXPECT_TRUE(offer(68005 % 65536));
}

TEST_F(VideoStreamTest, AFloodCannotGrowTheWindowBeyondAQuarterOfTheSequences) {
  receive(0, 200'000);
  advance(1s);
  receive(200'000, 0x4001, {200'000, 200'001});
  EXPECT_TRUE(offer(200'001 % 65536));
  EXPECT_FALSE(offer(200'001 % 65536));
  // Sequences still come round again.
  receive(200'000 + 0x4001, 70'000);
}

TEST_F(VideoStreamTest, RaisesThePlayoutDelayByTheDamageOfEachSecondUntilItPassesTwoSeconds) {
  int seq = 0;
  const auto second = [&](int resent) {
    for (int i = 0; i < 100; ++i) offer(seq++, i < resent);
    advance(1s);
  };
  second(4);
  advance(3s);  // silence says nothing
  second(5);
  second(10);

  // Gaps count once they have left the window.
  seq += 50;
  second(0);
  for (int i = 0; i < 3; ++i) second(0);
  EXPECT_THAT(delays, ElementsAre(520, 770, 1370, 1490, 1610, 2210));
}

}  // namespace
}  // namespace sorvan::test
