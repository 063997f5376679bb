/*
 * Checks calls in which two users send their video directly to each other while the audio stays on
 * the relay. The fixture puts Alice and Bob into that mode before either joins. A test then
 * arranges the ICE server, the direct path or the network, lets them meet, advances the clock and
 * asks `route()` which way the video went. `route()` judges by what the relay has seen, and clears
 * the relay's history to do so, so earlier traffic has to be examined first. The reports that the
 * engines send to the service tell when they changed paths.
 */
#include "media/call/call_manager.h"
#include "sessions/packets/media_packets.h"
#include "tests/call/call_fixture.h"
#include "tests/support/reported.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// Where the video of one sender went: past the relay, through it, or nowhere, when no packet was
// verified.
enum class Route { direct, relay, lost };

// GoogleTest finds this by the namespace of `Route` and uses it in failure messages, which would
// otherwise show bare bytes.
void PrintTo(Route route, std::ostream* out) {
  *out << (route == Route::direct ? "direct" : route == Route::relay ? "relay" : "lost");
}

class DirectPathTest : public CallTest {
 protected:
  static constexpr char kPeerToPeer[] = R"({"rtc.channel_mode": 3})";

  DirectPathTest() {
    // Applies to Alice and Bob only. A further user has to be given the mode separately.
    setForBoth(kPeerToPeer);
    alice.enableVendorMessages();
    bob.enableVendorMessages();
  }

  standin::IceServer& ice() { return service.ice(); }

  // How the video gets there for that long. The audio has to arrive whatever the answer.
  Route route(User& sender, User& receiver, std::chrono::milliseconds duration = 1s) {
    relay().clearHistory();
    const Flow carried = flow(sender, receiver, duration);
    // Multiplying before dividing matters for parts of a second: 50 times 500 ms, divided by 1 s,
    // gives 25, whereas 500 ms divided by 1 s first would give 0.
    EXPECT_EQ(carried.audio, intact(kAudioRate * duration / 1s));
    if (carried.video.verified == 0) return Route::lost;
    EXPECT_THAT(carried.video, IsIntact());
    // Counts the sender's video packets that the relay saw. None, although the video arrived
    // intact, means the direct path. Otherwise the relay must have seen all of them, so video
    // split between the two ways fails.
    const auto relayed = std::ranges::count(relay().received<PVideoData3>(), sender.uid, &PVideoData3::uid);
    if (relayed == 0) return Route::direct;
    EXPECT_EQ(relayed, carried.video.sent);
    return Route::relay;
  }

  // Runs one direction after the other, so it takes 2 s of the clock, which counts where a test
  // measures a timeout.
  void expectBothWays(Route expected) {
    EXPECT_EQ(route(alice, bob), expected);
    EXPECT_EQ(route(bob, alice), expected);
  }

  void expectTheApplicationsNoticedNothing() {
    for (User* user : {&alice, &bob}) {
      // Expects a single join since the beginning, so this does not fit a test in which the users
      // leave and join again.
      EXPECT_EQ(user->events().count(Event::joinChannelSuccess), 1);
      for (const Event event : {Event::connectionInterrupted, Event::connectionLost, Event::userOffline}) {
        EXPECT_THAT(user->events().all(event), IsEmpty());
      }
    }
  }

  template <class Record>
  std::vector<Record> reportedBy(const User& user, int32_t uri, Record ReportItem::*member) {
    std::vector<Record> records = reported(service.report(), uri, member);
    // Both engines report to the same service, so the records of the other user are removed.
    std::erase_if(records, [&](const Record& record) { return record.header.uid != user.uid; });
    return records;
  }

  std::vector<int> switchesOf(const User& user) {
    std::vector<int> switches;
    // The statuses in the order in which they were reported: 1 for the change to the direct path,
    // 0 for the end of it.
    for (const auto& record : reportedBy(user, 1018, &ReportItem::kavsdkP2PSwitch)) switches.push_back(record.status);
    return switches;
  }
};

TEST_F(DirectPathTest, TheRelayIsLeftWithTheAudio) {
  meetWithVideo();
  expectBothWays(Route::direct);

  relay().clearHistory();
  alice.sendVendorMessage("hello");
  bob.set("rtc.video.mute_me", "true");
  advance(4s);
  EXPECT_EQ(bob.events().count(Event::vendorMessage, kAlice, "hello"), 1);
  EXPECT_EQ(alice.events().count(Event::userMuteVideo, kBob, true), 1);
  // Two users for 4 s at 50 packets make 400, all still by relay. The vendor message and the mute,
  // in contrast, arrived without the relay seeing either.
  EXPECT_THAT(relay().received<PAudioData_v2>(), SizeIs(2 * 4 * kAudioRate));
  EXPECT_THAT(relay().received<PVendorData>(), IsEmpty());
  EXPECT_THAT(relay().received<PBroadcastPacket3>(), IsEmpty());
  // The relay link stays open beside the direct one.
  EXPECT_EQ(alice.call().callManager()->getActiveLinkCount(), 2);
  expectTheApplicationsNoticedNothing();

  alice.leave();
  EXPECT_EQ(bob.events().count(Event::userOffline, kAlice, kOfflineQuit), 1);
  EXPECT_FALSE(ice().hasUser(kAlice));
}

TEST_F(DirectPathTest, ReportsEveryMilestoneAndThePathsFigures) {
  constexpr int32_t kRateId = 43;
  constexpr int32_t kDelayId = 44;
  ice().setDirectPath({.delayMs = 10});
  meetWithVideo();
  advance(8s);

  for (const auto& [user, other] : {std::pair{&alice, kBob}, {&bob, kAlice}}) {
    EXPECT_THAT(reportedBy(*user, 1016, &ReportItem::kavsdkP2POpen), SizeIs(1));
    // `at(0)` throws when there is no such report, so a missing milestone fails the test instead
    // of reading past the end.
    const auto join = reportedBy(*user, 1014, &ReportItem::kavsdkJoinIce).at(0);
    EXPECT_THAT(join.externalAddresses, ElementsAre(testing::Key(testing::StartsWith(ice().host()))));
    EXPECT_THAT(reportedBy(*user, 1012, &ReportItem::kavsdkStartStun), SizeIs(1));
    EXPECT_THAT(reportedBy(*user, 1015, &ReportItem::kavsdkSuccStun), SizeIs(1));
    const auto stun = reportedBy(*user, 1019, &ReportItem::kavsdkP2PStunStat).at(0);
    EXPECT_EQ(std::tie(stun.code, stun.stunId), std::tuple(20, "stun-1"));
    EXPECT_THAT(switchesOf(*user), ElementsAre(1));

    const auto beginning = reportedBy(*user, 1013, &ReportItem::kavsdkSendDataBeginning).at(0);
    EXPECT_EQ(beginning.peerUid, other);
    EXPECT_EQ(beginning.openTs, join.openTs);
    EXPECT_EQ(beginning.joinIceTs, join.openTs);
    // The direct path delays by 10 ms on the manual clock, so the difference between the two times
    // is exactly that.
    EXPECT_EQ(beginning.succStunTs, beginning.startStunTs + 10);
  }
  const Figures figures = latestFigures(service.report());
  EXPECT_GT(figures.at(kRateId), 0);
  EXPECT_EQ(figures.at(kDelayId), 11);

  alice.leave();
  EXPECT_THAT(switchesOf(alice), ElementsAre(1, 0));
}

TEST_F(DirectPathTest, AUserInAnotherChannelModeIsReachedByRelay) {
  // Bob alone changes mode, while Alice still wants the direct path. It takes both, so the video
  // goes by relay.
  bob.set(R"({"rtc.channel_mode": 2})");
  meetWithVideo();
  expectBothWays(Route::relay);
  EXPECT_FALSE(ice().hasUser(kBob));
}

TEST_F(DirectPathTest, GoesOnByRelayWhileNoIceServerAnswers) {
  ice().goSilent();
  meetWithVideo();
  advance(40s);
  expectBothWays(Route::relay);

  ice().recover();
  // Nobody joins anew: the attempts to reach the ICE server have gone on during the 40 s and
  // succeed within 6 s of its return.
  advance(6s);
  expectBothWays(Route::direct);
  expectTheApplicationsNoticedNothing();
}

TEST_F(DirectPathTest, GoesOnByRelayWhenTheMembersCannotReachEachOther) {
  // The ICE server itself can be reached; only the path between the two users loses everything.
  // The report then carries code 21, where a successful attempt gives 20.
  ice().setDirectPath({.lossPercent = 100});
  meetWithVideo();
  expectBothWays(Route::relay);
  advance(30s);
  expectBothWays(Route::relay);
  EXPECT_EQ(reportedBy(bob, 1019, &ReportItem::kavsdkP2PStunStat).at(0).code, 21);
  expectTheApplicationsNoticedNothing();
}

TEST_F(DirectPathTest, AThirdUserPutsTheCallOnTheRelayForGood) {
  meetWithVideo();
  User carol{kCarol, options()};
  carol.set(kPeerToPeer);
  carol.enableVideo();
  carol.join();
  advance(1s);
  for (User* receiver : {&bob, &carol}) {
    advance(1s);
    const uint32_t before = receiver->video().verified;
    const Flow carried = flow(alice, *receiver, 1s);
    // The receiver gets video from two users who send equally much, so the increase is twice what
    // Alice sent.
    EXPECT_EQ(receiver->video().verified - before, 2 * carried.video.sent) << "from both of the others";
  }

  carol.leave();
  // With Carol gone there are two users again, but the call does not go back to the direct path.
  advance(10s);
  expectBothWays(Route::relay);
}

TEST_F(DirectPathTest, TheIceServerSetsTheTerms) {
  constexpr int kWithThreshold = p_start_stun3::kPathModeWithThreshold;
  // The path takes 24 ms. A threshold of 24 refuses it and one of 25 accepts it. In mode 0 the
  // threshold is ignored, and `disabled` rules the path out altogether.
  const std::pair<standin::PathPolicy, Route> cases[] = {
      {{.mode = kWithThreshold, .thresholdMs = 24}, Route::relay},
      {{.mode = kWithThreshold, .thresholdMs = 25}, Route::direct},
      {{.mode = 0, .thresholdMs = 24}, Route::direct},
      {{.disabled = true}, Route::relay},
  };
  ice().setDirectPath({.delayMs = 24});
  for (const auto& [policy, expected] : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << policy.mode << ", threshold " << policy.thresholdMs);
    ice().setPolicy(policy);
    meetWithVideo();
    advance(1s);
    expectBothWays(expected);
    // Both leave, so that the next round joins afresh under the next policy.
    alice.leave();
    bob.leave();
  }
}

TEST_F(DirectPathTest, FallsBackToTheRelay30SecondsAfterThePathHasDied) {
  ice().setDirectPath({});
  meetWithVideo();
  expectBothWays(Route::direct);

  ice().setDirectPath({.lossPercent = 100});
  // The check that follows takes 2 s itself, so the video is still lost after 29 s. Another 3 s
  // make 32, and by then it has returned to the relay.
  advance(27s);
  expectBothWays(Route::lost);
  advance(3s);
  expectBothWays(Route::relay);
  EXPECT_THAT(switchesOf(alice), ElementsAre(1, 0));
  expectTheApplicationsNoticedNothing();
}

TEST_F(DirectPathTest, KeepsTheCallConnectedWithoutARelay) {
  meetWithVideo();
  relay(0).goSilent();
  relay(1).goSilent();
  advance(15s);
  // Uses `flow()` because `route()` would insist on the audio, which has no way left with both
  // relays silent. The 15 s exceed the time after which a connection is reported lost.
  EXPECT_THAT(flow(alice, bob, 1s).video, IsIntact());
  expectTheApplicationsNoticedNothing();
}

// Alice joins the ICE server again only when it has timed out.
TEST_F(DirectPathTest, ReturnsAfterAnAddressChange) {
  meetWithVideo();
  ice().announceAddressChange(kAlice);
  // Half a second is enough to show that the video goes to the relay at once and none is lost in
  // the change.
  EXPECT_EQ(route(alice, bob, 500ms), Route::relay);
  advance(41s);
  expectBothWays(Route::direct);
  expectTheApplicationsNoticedNothing();
}

// The relay links start over too, and the directory's answer lets Alice join the ICE server again without that wait.
TEST_F(DirectPathTest, ReturnsAfterANetworkChange) {
  meetWithVideo();
  alice.setNetwork(wifiNetwork());
  EXPECT_EQ(route(alice, bob, 500ms), Route::relay);
  advance(6s);
  expectBothWays(Route::direct);
}

TEST_F(DirectPathTest, ReturnsAfterANetworkChangeOfWhichTheOtherUserWasNotTold) {
  meetWithVideo();
  // Bob hears nothing from the ICE server while Alice changes her address and joins it again. When
  // the link opens, he must still learn of the change, within 2 s.
  ice().setLink(standin::Direction::toClient, {.lossPercent = 100}, kBob);
  alice.setNetwork(wifiNetwork());
  advance(6s);
  ice().setLink(standin::Direction::toClient, {}, kBob);
  advance(2s);
  expectBothWays(Route::direct);
}

// The direct path is the last link to go, and it is closed on purpose, so no interruption is reported.
TEST_F(DirectPathTest, AConnectionThatWasLostInANetworkChangeIsReportedBack) {
  meetWithVideo();
  directory().goSilent();
  ice().goSilent();
  alice.setNetwork(wifiNetwork());
  // Just past the ten seconds after which the loss is reported.
  advance(11s);
  ASSERT_EQ(alice.events().count(Event::connectionLost), 1);

  // The ICE server stays silent, so the connection has to come back through the directory and a
  // relay.
  directory().recover();
  advance(5s);
  EXPECT_EQ(alice.events().count(Event::rejoinChannelSuccess), 1);
}

}  // namespace
}  // namespace sorvan::test
