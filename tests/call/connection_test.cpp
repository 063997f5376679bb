// A call whose servers, network or application let it down.
#include <optional>

#include "media/call/call_manager.h"
#include "tests/call/call_fixture.h"

namespace sorvan::test {
namespace {

using ConnectionTest = CallTest;

// What the user has been told of the connection since the last look.
std::vector<Event> connectionNews(User& user) {
  // `take()` empties the recorder, events of other kinds included. Anything else that a test wants
  // to count has to be counted before this is called.
  std::vector<Event> news;
  for (const RecordedEvent& recorded : user.events().take()) {
    if (recorded.event == Event::joinChannelSuccess || recorded.event == Event::rejoinChannelSuccess ||
        recorded.event == Event::connectionInterrupted || recorded.event == Event::connectionLost) {
      news.push_back(recorded.event);
    }
  }
  return news;
}

template <class... Told>
auto news(Told... events) {
  // Without arguments this is an empty list, so `news()` reads as "nothing was told".
  return std::vector<Event>{events...};
}

TEST_F(ConnectionTest, ACallMovesOnWhenItsRelayDiesAndCanComeBackToIt) {
  meetWithVideo();
  alice.events().clear();

  // In the first round relay 0 dies and relay 1 takes over, and in the second it is the other way
  // round. The other relay is recovered first, because in the second round it is the one that the
  // first round silenced.
  for (const size_t dying : {0, 1}) {
    const size_t other = 1 - dying;
    relay(other).recover();
    relay(dying).goSilent();
    ASSERT_TRUE(advanceUntil([&] { return !alice.call().connected(); }, 5s));
    // Bob used the dying relay as well, so media can be judged only when both have moved.
    ASSERT_TRUE(advanceUntil([&] { return alice.call().connected() && bob.call().connected(); }, 10s));
    EXPECT_TRUE(relay(other).hasUser(kAlice));
    EXPECT_EQ(connectionNews(alice), news(Event::connectionInterrupted, Event::rejoinChannelSuccess));

    advance(1s);
    // Fifteen seconds outlast the ten-second limit, so a timer still running from the interruption
    // would be caught by the check for further news.
    const Flow carried = flow(alice, bob, 15s);
    EXPECT_THAT(carried.audio, IsIntact());
    EXPECT_THAT(carried.video, IsIntact());
    EXPECT_EQ(connectionNews(alice), news());
  }
}

TEST_F(ConnectionTest, TheConnectionIsLostTenSecondsAfterTheInterruptionAndTheCallKeepsTrying) {
  meet();
  alice.events().clear();
  relay(0).goSilent();
  relay(1).goSilent();
  ASSERT_TRUE(advanceUntil([&] { return !alice.call().connected(); }, 5s));

  // `advanceUntil` looks every 100 ms, so the interruption may be up to 100 ms old when it is
  // noticed. After 9800 ms at most 9900 have passed and nothing may be reported; after 200 more at
  // least 10000 have.
  advance(9800ms);
  EXPECT_EQ(alice.events().count(Event::userOffline), 0);
  EXPECT_EQ(connectionNews(alice), news(Event::connectionInterrupted));
  advance(200ms);
  EXPECT_EQ(connectionNews(alice), news(Event::connectionLost));

  // The attempts must go on long after the loss was reported. Only relay 1 comes back, and the
  // return is told as a rejoin, not as a new join.
  advance(60s);
  relay(1).recover();
  ASSERT_TRUE(advanceUntil([&] { return alice.call().connected() && bob.call().connected(); }, 20s));
  EXPECT_EQ(connectionNews(alice), news(Event::rejoinChannelSuccess));
  advance(1s);
  EXPECT_THAT(flow(alice, bob, 1s).audio, IsIntact());
}

TEST_F(ConnectionTest, AJoinThatGetsNowhereLosesTheConnectionAfterTheConfiguredPeriod) {
  directory().goSilent();
  alice.set("rtc.connection_lost_period", "3000");
  bob.set("rtc.connection_lost_period", "0");
  meet();

  // A second passed in `meet()`, so this makes 2999 ms since the join, and the single millisecond
  // below completes the 3000 configured.
  advance(1999ms);
  EXPECT_EQ(connectionNews(alice), news());
  advance(1ms);
  EXPECT_EQ(connectionNews(alice), news(Event::connectionLost));
  advance(30s);
  // The loss is told once and not again after each further period. For Bob a period of 0 means
  // that it is not told at all.
  EXPECT_EQ(connectionNews(alice), news());
  EXPECT_EQ(connectionNews(bob), news());
}

TEST_F(ConnectionTest, AUserWhoFallsSilentIsDroppedAndCanReturn) {
  meet();
  // Only what Alice sends is lost; she still hears the relay. Relay 1 is silenced so that she
  // cannot escape to it.
  relay().setLink(standin::Direction::toServer, {.lossPercent = 100}, kAlice);
  relay(1).goSilent();
  advance(13s);
  EXPECT_EQ(bob.events().all(Event::userOffline), (Events{{Event::userOffline, {kAlice, kOfflineDropped}}}));

  relay().setLink(standin::Direction::toServer, {}, kAlice);
  // The first `userJoined` came from `meet()`, so a count of 2 means that she has returned.
  EXPECT_TRUE(advanceUntil([&] { return bob.events().count(Event::userJoined, kAlice) == 2; }, 20s));
}

TEST_F(ConnectionTest, AChangeOfNetworkRejoinsAtOnceWithTheRenewedKey) {
  alice.join(kChannel, "first key");
  bob.join();
  advance(1s);
  alice.events().clear();
  // The key that Alice joined with is now refused, so a rejoin that still used it would raise an
  // error. The absence of errors below proves that the renewed key was taken.
  directory().refuseKey("first key", DirectoryCode::kDynamicKeyExpired);
  alice.set(keys::kRenewDynamicKey, R"("second key")");

  // The clock is not advanced between this and the checks, so the interruption and the rejoin both
  // have to happen at once. Bob must not see her leave.
  alice.setNetwork(wifiNetwork());

  EXPECT_EQ(alice.events().count(Event::error), 0);
  EXPECT_EQ(connectionNews(alice), news(Event::connectionInterrupted, Event::rejoinChannelSuccess));
  EXPECT_THAT(flow(alice, bob, 1s).audio, IsIntact());
  EXPECT_THAT(flow(bob, alice, 1s).audio, IsIntact());
  EXPECT_EQ(bob.events().count(Event::userOffline), 0);
}

TEST_F(ConnectionTest, AnExpiredKeyIsReportedAndTheJoinSucceedsOnceItIsRenewed) {
  directory().refuseKey("stale", DirectoryCode::kDynamicKeyExpired);
  alice.join(kChannel, "stale");
  advance(1s);
  EXPECT_GT(alice.events().count(Event::error, kErrDynamicKeyExpired), 0);
  EXPECT_FALSE(alice.call().connected());

  // There is no second `join()`: the attempt that was refused is still going on and picks up the
  // new key.
  alice.set(keys::kRenewDynamicKey, R"("fresh")");
  EXPECT_TRUE(advanceUntil([&] { return alice.events().count(Event::joinChannelSuccess) == 1; }, 30s));
}

TEST_F(ConnectionTest, ASecondLinkDoublesNothingAndEitherLinkCanBeShut) {
  alice.enableVendorMessages();
  bob.enableVendorMessages();
  meetWithVideo();
  alice.events().clear();
  CallManager& manager = *alice.call().callManager();

  manager.setKavCount(2);
  settle();
  EXPECT_EQ(manager.getActiveLinkCount(), 2);
  // Half a second makes 25 packets. With two links open, `intact` shows that none is counted
  // twice.
  EXPECT_EQ(flow(alice, bob, 500ms).audio, intact(kAudioRate / 2));
  EXPECT_THAT(flow(bob, alice, 500ms).video, IsIntact());
  alice.sendVendorMessage("once");
  EXPECT_EQ(bob.events().count(Event::vendorMessage), 1);

  // The first call closes the link, and the second finds nothing under that index and is refused.
  // Media goes on over the link that is left, and the user is not told of an interruption.
  EXPECT_EQ(manager.shutdownKav(0), kOk);
  EXPECT_EQ(manager.shutdownKav(0), -kErrInvalidArgument);
  EXPECT_THAT(flow(bob, alice, 5s).audio, IsIntact());
  EXPECT_FALSE(relay(0).hasUser(kAlice));
  EXPECT_EQ(connectionNews(alice), news());
}

TEST_F(ConnectionTest, AUserWithTwoLinksLeavesOnce) {
  meet();
  alice.call().callManager()->setKavCount(2);
  bob.call().callManager()->setKavCount(2);
  advance(100ms);

  alice.leave();
  // Long enough for a forgotten second link to time out, which would tell Bob a second time that
  // Alice is gone.
  advance(15s);
  EXPECT_EQ(bob.events().count(Event::userJoined), 1);
  EXPECT_EQ(bob.events().count(Event::userOffline), 1);
}

// How a join is cut short: by leaving the channel with the engine kept, or by destroying the
// engine itself.
enum class Ending { leave, release };

class InterruptedJoinTest : public CallTest, public testing::WithParamInterface<Ending> {};

// With 10 ms each way the join passes a milestone at every step: asked, answered, logging in, in, hearing Bob.
TEST_P(InterruptedJoinTest, LeavesNothingBehindAtAnyPoint) {
  directory().setLink({.delayMs = 10});
  relay().setLink({.delayMs = 10});
  bob.enableVideo();
  bob.setSecret("secret");
  bob.join();
  advance(1s);

  bool wasInTheCall = false;
  // Sixteen rounds, from 0 to 150 ms in steps of 10, each with a new Carol who gets that much
  // further into the join before it is cut off.
  for (auto elapsed = 0ms; elapsed <= 150ms; elapsed += 10ms) {
    SCOPED_TRACE(elapsed.count());
    // The `optional` lets the release case destroy the engine in mid-join, with `reset()`.
    std::optional<User> carol(std::in_place, kCarol, options());
    carol->enableVideo();
    carol->setSecret("secret");
    carol->join();
    advance(elapsed);
    // Overwritten in each round, so the check after the loop is about the last one. It shows that
    // 150 ms is enough to get in, and so that the rounds cover the whole join.
    wasInTheCall = carol->events().count(Event::userJoined, kBob) == 1;

    if (GetParam() == Ending::leave) {
      carol->leave();
      carol->events().clear();
      // Past the ten seconds of the lost-connection timer, so a timer that outlived the leave
      // would be recorded as an event.
      advance(11s);
      EXPECT_EQ(carol->events().take(), Events{});
    } else {
      carol.reset();
      advance(1s);
    }
    EXPECT_EQ(mediaLibrary().engineCount(), 1);
    // In the early rounds Bob never notices Carol, so the two counts are compared with each other:
    // each arrival that he saw must be matched by a departure.
    EXPECT_EQ(bob.events().count(Event::userOffline), bob.events().count(Event::userJoined));
  }
  EXPECT_TRUE(wasInTheCall);
}

INSTANTIATE_TEST_SUITE_P(, InterruptedJoinTest, testing::Values(Ending::leave, Ending::release),
                         [](const auto& test) { return test.param == Ending::leave ? "Leave" : "Release"; });

TEST_F(ConnectionTest, ALeaveRightBehindTheJoinUndoesIt) {
  alice.commands().joinChannel("", kChannel, nullptr, kAlice);
  // No time passes between the two commands, so the leave comes while the join is still under way.
  // It must succeed, and no join may be reported afterwards.
  alice.commands().leaveChannel();
  advance(15s);

  EXPECT_EQ(alice.events().count(Event::apiCallExecuted, "rtc.api.leave_channel", kOk), 1);
  EXPECT_EQ(connectionNews(alice), news());
  EXPECT_EQ(relay().userCount(), 0);
}

}  // namespace
}  // namespace sorvan::test
