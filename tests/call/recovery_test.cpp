// Media over links that lose, repeat and reorder it, and sequence numbers that start over.
#include <set>

#include "media/packets/control_packets.h"
#include "tests/call/call_fixture.h"

namespace sorvan::test {
namespace {

using standin::Direction;

class RecoveryTest : public CallTest {
 protected:
  // Of Alice's packets. What is sent again is of another class, and gets through.
  template <class Packet>
  void lose(Direction direction, std::function<bool(uint16_t seq)> chosen) {
    relay().dropIf<Packet>(direction, [this, chosen](const Packet& message) {
      const bool isLost = isLosing_ && message.uid == kAlice && chosen(message.seq);
      lost += isLost ? 1 : 0;
      return isLost;
    });
  }

  // The last moments are clean, since a gap shows only when a later packet arrives.
  Flow flowWithLosses(std::chrono::milliseconds duration) {
    isLosing_ = true;
    const auto calm = loop.create_timer([this] { isLosing_ = false; }, (duration - 500ms).count());
    return flow(alice, bob, duration);
  }

  static bool everyTenth(uint16_t seq) { return seq % 10 == 0; }

  size_t lost = 0;

 private:
  bool isLosing_ = false;
};

class RecoveryOnEitherLegTest : public RecoveryTest, public testing::WithParamInterface<Direction> {};

// What the relay never had comes from Alice's cache.
TEST_P(RecoveryOnEitherLegTest, LostAudioIsSentAgain) {
  meet();
  lose<PAudioData_v2>(GetParam(), everyTenth);

  EXPECT_EQ(flowWithLosses(10s).audio, intact(10 * kAudioRate));
  EXPECT_GT(lost, 40);
}

TEST_P(RecoveryOnEitherLegTest, LostLiveVideoIsSentAgain) {
  meetLive();
  lose<PVideoData3>(GetParam(), everyTenth);

  EXPECT_THAT(flowWithLosses(10s).video, IsIntact());
  EXPECT_GT(lost, 40);
  EXPECT_EQ(relay().sent<PVideoRexferRes_v3>().size(), lost);
}

INSTANTIATE_TEST_SUITE_P(, RecoveryOnEitherLegTest, testing::Values(Direction::toServer, Direction::toClient),
                         [](const auto& test) { return test.param == Direction::toServer ? "Uplink" : "Downlink"; });

TEST_F(RecoveryTest, WithoutResendLostAudioStaysLost) {
  setForBoth(R"({"rtc.resend": false})");
  meet();
  lose<PAudioData_v2>(Direction::toClient, everyTenth);

  const Carried audio = flowWithLosses(2s).audio;
  EXPECT_GT(lost, 0);
  EXPECT_EQ(audio.verified, audio.sent - lost);
}

TEST_F(RecoveryTest, AudioThatIsMutedHereIsNotAskedFor) {
  meet();
  lose<PAudioData_v2>(Direction::toClient, everyTenth);

  bob.set("rtc.audio.mute_peers", "true");
  flowWithLosses(2s);
  bob.set(R"({"rtc.audio.mute_peers": false, "rtc.audio.mute_peer": {"uid": 11, "mute": true}})");
  flowWithLosses(2s);

  EXPECT_GT(lost, 10);
  EXPECT_EQ(relay().received<PAudioRexferReq_v2>().size(), 0);
}

// An answer is the latest audio of its link like any other: it is heard once, and a gap behind it is asked for.
TEST_F(RecoveryTest, AudioThatIsSentAgainIsHeardOnceAndMovesTheSequenceOn) {
  meet();
  bob.media().keepDeliveries();
  PAudioRexferRes_v2 answer;
  answer.uid = kAlice;
  for (const uint16_t seq : {40, 60000, 60040}) {
    answer.seq = seq;
    relay().sendToUser(kBob, answer);
  }
  settle();

  std::vector<uint16_t> heard;
  for (const standin::Delivery& delivery : bob.media().deliveries()) heard.push_back(delivery.sequence);
  EXPECT_THAT(heard, testing::ElementsAre(60000, 60040));

  const auto requests = relay().received<PAudioRexferReq_v2>();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].seqs.size(), 39);
  EXPECT_EQ(*requests[0].seqs.begin(), 60001);
  EXPECT_EQ(*requests[0].seqs.rbegin(), 60039);
}

// A gap that spans the wrap itself looks like a step backwards, and is not asked for.
TEST_F(RecoveryTest, AudioFlowsThroughTheWrapOfItsSequenceAndIsRecoveredOnEitherSide) {
  alice.set(standin::key::kAudioSequence, "65450");
  meet();
  lose<PAudioData_v2>(Direction::toServer, [](uint16_t seq) { return seq == 65534 || seq == 1; });

  EXPECT_EQ(flowWithLosses(4s).audio, intact(4 * kAudioRate));
  EXPECT_EQ(lost, 2);
}

TEST_F(RecoveryTest, LiveVideoIsRecoveredAcrossTheWrapOfItsSequence) {
  service.keepHistory(false);
  meetLive();
  lose<PVideoData3>(Direction::toServer, [](uint16_t seq) { return seq >= 65534 || seq <= 1; });

  // The engine numbers video itself, so the way to the wrap is to send that much.
  const char byte = 0;
  uint32_t skipped = 0;
  while (alice.video().sent + skipped < 65400) {
    alice.media().videoListener()->sendVideo({.data = &byte, .length = 1, .packetCount = 1});
    if (++skipped % 100 == 0) settle();
  }
  advance(100ms);

  EXPECT_THAT(flowWithLosses(4s).video, IsIntact());
  EXPECT_EQ(lost, 4);
}

TEST_F(RecoveryTest, ALiveAudienceKeepsWatchingWhenVideoIsRestarted) {
  meetLive();
  advance(20s);

  alice.enableVideo(false);
  advance(1s);
  alice.enableVideo();

  EXPECT_THAT(flow(alice, bob, 2s).video, IsIntact());
}

TEST_F(RecoveryTest, ALiveAudienceCanSwitchToAStreamThatCountsFarBehind) {
  meetLive();
  advance(20s);
  alice.set(standin::key::kDualStream, "true");
  bob.set(keys::kRequestStream, R"({"uid": 11, "stream": 1})");
  advance(100ms);
  EXPECT_THAT(alice.media().calls(), testing::Contains("switchStream(22, 1)"));

  bob.media().keepDeliveries();
  advance(1s);
  size_t frames = 0;
  for (const standin::Delivery& delivery : bob.media().deliveries()) {
    if (delivery.kind != standin::MediaKind::video) continue;
    EXPECT_EQ(delivery.video.stream, kVideoStreamLow);
    frames += delivery.video.packetIndex == 0 ? 1 : 0;
  }
  EXPECT_EQ(frames, 15);
}

// Alice's quit is lost, and she is back before Bob misses her. Her new call counts her video from 0 again, into the
// gaps that her first call left in his window.
TEST_F(RecoveryTest, ABroadcasterWhoseQuitIsLostIsWatchedInFullWithinFourteenSecondsOfLeaving) {
  alice.set(keys::kVideoProfile, "0");  // 15 packets a second, so that her new numbers take long to pass the old
  meetLive();
  bool isFirstCall = true;
  const auto leavesAGap = [&](const auto& message) {
    return isFirstCall && message.uid == kAlice && everyTenth(message.seq);
  };
  relay().dropIf<PVideoData3>(Direction::toServer, leavesAGap);
  relay().dropIf<PVideoRexferRes_v3>(Direction::toServer, leavesAGap);
  const auto isQuit = [](const auto& message) { return standin::readAs<PQuit>(message.payload).has_value(); };
  relay().dropIf<PBroadcastPacket3>(Direction::toServer, isQuit);
  relay().dropIf<PBroadcastPacket>(Direction::toServer, isQuit);
  advance(17s);  // takes her numbers just past the 256 of Bob's window, so her new ones would need as long to pass

  constexpr auto kBound = 14s;  // after any trouble, as a soak allows
  constexpr auto kAway = 1s;
  constexpr auto kWatched = 2s;
  alice.leave();
  isFirstCall = false;
  advance(kAway);
  alice.join();
  advance(kBound - kAway - kWatched);

  EXPECT_THAT(flow(alice, bob, kWatched).video, IsIntact());
  EXPECT_EQ(bob.events().count(Event::userOffline), 0);
}

TEST_F(RecoveryTest, ACallOutlastsABadLinkAndMostAudioArrives) {
  meetWithVideo();
  relay().setLink({.lossPercent = 10, .duplicatePercent = 5, .reorderPercent = 5, .delayMs = 20, .jitterMs = 10}, kBob);
  bob.media().keepDeliveries();

  const Flow carried = flow(alice, bob, 30s);

  std::set<uint16_t> heard;
  for (const standin::Delivery& delivery : bob.media().deliveries()) {
    if (delivery.kind == standin::MediaKind::audio) heard.insert(delivery.sequence);
  }
  EXPECT_GT(heard.size(), carried.audio.sent * 95 / 100);
  EXPECT_EQ(carried.audio.corrupt + carried.video.corrupt, 0);
  EXPECT_EQ(bob.events().count(Event::connectionInterrupted), 0);
}

}  // namespace
}  // namespace sorvan::test
