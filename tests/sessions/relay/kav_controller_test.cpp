// Which relay a call is on, and how it gets to another.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <thread>

#include "sessions/packets/kav_qos_data.h"
#include "sessions/packets/kavc_event.h"
#include "tests/sessions/relay/relay_fixture.h"

namespace sorvan::test {
namespace {

using standin::Directory;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::SizeIs;

// Runs `action` on a thread that is refused new sockets. A limit on descriptors would hit the sanitizers as well.
bool runWithoutSockets(const std::function<void()>& action) {
  sock_filter rules[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_socket, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EMFILE),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter{.len = std::size(rules), .filter = rules};
  bool ran = false;
  std::thread([&] {
    ran = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
    if (ran) action();
  }).join();
  return ran;
}

class RelayTest : public RelayFixture {
 protected:
  RelayTest() {
    signals.createChannelAgain.connect(this, [this] { directoryRequests.push_back(tick_ms() - start); });
  }

  void changeNetwork(bool ipv6OnlyChanged, int32_t oldType, int32_t newType) {
    signals.networkChanged.emit(ipv6OnlyChanged, oldType, newType);
    settle();
  }

  const uint64_t start = tick_ms();
  std::vector<uint64_t> directoryRequests;
};

TEST_F(RelayTest, JoinsTheFirstRelayUnderTheIdsThatTheDirectoryGave) {
  join(/*uid=*/0);
  EXPECT_EQ(call.cid(), Directory::cidOf(kChannel));
  EXPECT_EQ(call.uid(), Directory::kFirstAssignedUid);
  EXPECT_TRUE(relay(0).hasUser(call.uid()));
  EXPECT_THAT(listener.states, ElementsAre(State{0, kOk}));
  EXPECT_THAT(listener.joins, ElementsAre(0));
  ASSERT_THAT(events, SizeIs(1));
  EXPECT_EQ(events[0].loginCount, 1);
  EXPECT_EQ(ip::address_to_string(events[0].server), relay(0).host());

  advance(60s);
  EXPECT_THAT(relay(0).received<PLoginKav_v5>(), SizeIs(1));
  EXPECT_THAT(relay(1).received<PLoginKav_v5>(), IsEmpty());

  signals.leaveChannel.emit();
  settle();
  EXPECT_EQ(relay(0).userCount(), 0);
  EXPECT_THAT(listener.states, ElementsAre(State{0, kOk}, State{0, kErrCanceled}));
}

TEST_F(RelayTest, MovesToTheNextServerAfterThreeSilentAttempts) {
  relay(0).goSilent();
  join();
  advance(5999ms);
  EXPECT_FALSE(controller->isLoggedIn());
  advance(1ms);
  EXPECT_THAT(relay(0).received<PLoginKav_v5>(), SizeIs(15));
  EXPECT_TRUE(relay(1).hasUser(kUid));
  EXPECT_THAT(events, ElementsAre(Field(&KavEventData::code, kOk)));
}

TEST_F(RelayTest, MovesOnAtOnceAfterThreeRefusals) {
  relay(0).refuse(42);
  join();
  EXPECT_TRUE(relay(1).hasUser(kUid));
  ASSERT_THAT(events, SizeIs(4));
  EXPECT_EQ(events[2].code, kErrOpenChannelRejected);
  EXPECT_EQ(events[2].error, 42);
}

TEST_F(RelayTest, PassesOverAServerToWhichNothingCanBeSent) {
  relay(1).acceptAnyTicket();
  signals.kavcEvent.emit(
      {.cid = 1, .uid = kUid, .relays = {{relay(0).host(), 0}, {relay(1).host(), standin::kRelayPort}}});
  advance(2s);
  EXPECT_TRUE(relay(1).hasUser(kUid));
}

TEST_F(RelayTest, TriesAgainAtLeisureWhenItGetsNoSocket) {
  relay(0).acceptAnyTicket();
  const bool ran = runWithoutSockets([&] {
    signals.kavcEvent.emit({.cid = 1, .uid = kUid, .relays = {{relay(0).host(), standin::kRelayPort}}});
    advance(9s);
  });
  if (!ran) GTEST_SKIP() << "the system does not let a thread filter its system calls";
  EXPECT_EQ(logged.count("[ch0] cannot bind to socket, err=" + std::to_string(EMFILE)), 5);
  advance(1s);
  EXPECT_TRUE(relay(0).hasUser(kUid));
}

TEST_F(RelayTest, RejoinsOnTheNextRelayWhenItsOwnDies) {
  join();
  relay(0).goSilent();
  advance(4199ms);
  EXPECT_TRUE(controller->isLoggedIn());
  EXPECT_THAT(relay(0).received<PPing1_v3>(), SizeIs(6)) << "at the login, and at every check from 1200 ms on";
  advance(1ms);
  EXPECT_EQ(listener.states.back(), State(0, kErrOpenChannelTimedOut));

  advance(3s);
  EXPECT_THAT(relay(0).received<PLoginKav_v5>(), SizeIs(11)) << "the first login has used one attempt up";
  EXPECT_TRUE(relay(1).hasUser(kUid));
  EXPECT_THAT(listener.joins, ElementsAre(0, 0));
  EXPECT_EQ(events.back().loginCount, 2);
}

TEST_F(RelayTest, AsksTheDirectoryAgainOnlyOnceASecondWhileEveryRelayRefuses) {
  relay(0).refuse(1);
  relay(1).refuse(1);
  join();
  advance(3500ms);
  EXPECT_THAT(directoryRequests, ElementsAre(0, 1000, 2000, 3000));

  relay(1).recover();
  advance(10s);
  EXPECT_TRUE(relay(1).hasUser(kUid));
  EXPECT_THAT(directoryRequests, SizeIs(5));
}

TEST_F(RelayTest, WaitsForASecondRelayWithoutFloodingTheDirectory) {
  service.directory().setRelays({relay(0).host()});
  join();
  setKavCount(2);
  advance(2500ms);
  EXPECT_THAT(directoryRequests, ElementsAre(0, 1000, 2000));

  setKavCount(1);
  advance(10s);
  EXPECT_THAT(directoryRequests, SizeIs(3));
  EXPECT_THAT(listener.states, ElementsAre(State{0, kOk}));
}

TEST_F(RelayTest, OpensAndShutsASecondLink) {
  relay(0).setLink({.delayMs = 40});
  relay(1).setLink({.delayMs = 15});
  join();
  setKavCount(2);
  advance(1s);
  EXPECT_THAT(listener.joins, ElementsAre(1, 0));
  EXPECT_EQ(controller->getStreamingCount(), 2);
  EXPECT_EQ(controller->getMinRtt(), 30);

  audio_packet_t audio;
  audio.payload = "twice";
  controller->sendAudioPacket(audio);
  advance(1s);
  for (const int i : {0, 1}) {
    EXPECT_THAT(relay(i).received<PAudioData_v2>(), ElementsAre(Field(&AudioDataBody::payload, "twice")));
  }

  EXPECT_EQ(controller->shutdownKav(5), -kErrInvalidArgument);
  EXPECT_EQ(controller->shutdownKav(1), kOk);
  advance(1s);
  EXPECT_THAT(relay(1).received<PQuitKav>(), SizeIs(1));
  EXPECT_EQ(listener.states.back(), State(1, kErrOpenChannelTimedOut));
  EXPECT_EQ(controller->getMinRtt(), 80);

  join();  // another answer of the directory
  advance(1s);
  EXPECT_EQ(controller->getStreamingCount(), 1);
}

TEST_F(RelayTest, GivesUpTheLinkThatIsDownWhenOneIsEnough) {
  relay(0).goSilent();
  join();
  setKavCount(2);
  setKavCount(1);
  EXPECT_TRUE(relay(1).hasUser(kUid));
  EXPECT_EQ(logged.count("[kav] shut down kav 0"), 1);
}

TEST_F(RelayTest, ReturnsToTheRelayOfALinkThatItShut) {
  join();
  setKavCount(2);
  setKavCount(1);
  ASSERT_FALSE(relay(1).hasUser(kUid));

  relay(0).goSilent();
  advance(8s);
  EXPECT_TRUE(relay(1).hasUser(kUid));
}

TEST_F(RelayTest, KeepsARelayToItselfThatAcceptedItAfterItWasGivenUp) {
  service.directory().setRelays({relay(0).host()});
  relay(0).refuse(1);
  join();
  relay(0).recover();
  advance(100ms);  // the last attempt is still resending
  ASSERT_TRUE(controller->isLoggedIn());

  setKavCount(2);
  advance(3s);
  EXPECT_THAT(listener.joins, ElementsAre(0));
}

TEST_F(RelayTest, DoesNotMistakeAnotherSessionsServerForTheOneAtWhichItFailed) {
  service.directory().setRelays({relay(0).host()});
  relay(0).refuse(1);
  relay(1).refuse(1);
  join();
  setKavCount(2);
  service.directory().setRelays({relay(1).host(), relay(0).host()});
  advance(1500ms);  // each has failed at one of them

  service.directory().setRelays({relay(0).host()});
  relay(0).recover();
  advance(10s);
  ASSERT_EQ(controller->getStreamingCount(), 1);
  relay(1).recover();
  service.directory().setRelays({relay(0).host(), relay(1).host()});
  advance(1s);
  EXPECT_TRUE(relay(1).hasUser(kUid));
  EXPECT_THAT(listener.joins, SizeIs(2));
}

TEST_F(RelayTest, StartsAfreshOnAnotherNetwork) {
  const struct {
    bool ipv6OnlyChanged;
    int32_t oldType, newType;
    std::chrono::milliseconds silence;
    bool rejoins;
  } cases[] = {
      {false, kNetworkWifi, kNetwork4G, 0ms, true},  {true, kNetworkWifi, kNetworkWifi, 0ms, true},
      {false, kNetwork3G, kNetwork4G, 100ms, false}, {false, kNetwork3G, kNetwork4G, 101ms, true},
      {false, kNetworkLan, kNetworkLan, 0ms, false},
  };
  join();
  for (const auto& each : cases) {
    SCOPED_TRACE(&each - cases);
    relaySends(PVideoBitrateRes());
    advance(each.silence);
    listener.states.clear();
    changeNetwork(each.ipv6OnlyChanged, each.oldType, each.newType);
    const std::vector<State> rejoin{{0, kErrOpenChannelTimedOut}, {0, kOk}};
    EXPECT_EQ(listener.states, each.rejoins ? rejoin : std::vector<State>());
    EXPECT_TRUE(relay(0).hasUser(kUid));
  }
}

TEST_F(RelayTest, AnEchoTestThatHasUsedUpItsRelaysAsksForTheListAgain) {
  relay(0).goSilent();
  relay(1).goSilent();
  signals.requestKavList.emit();
  advance(11s);
  relay(0).recover();
  advance(1s);
  EXPECT_TRUE(controller->isLoggedIn());
  EXPECT_EQ(events.back().server.port(), kRelayEchoPort);
  EXPECT_THAT(service.directory().received<PCreateChannelAndGetAddrs_v3>(), IsEmpty());
}

TEST_F(RelayTest, TellsEveryRelayHowMediaArrives) {
  join();
  setKavCount(2);
  signals.audioReceiveStat.emit(kPeer, {.delay = 11});
  signals.videoReceiveStat.emit(kPeer, {.delay = 22});
  PVideoStats stats;
  stats.local.uplink.lossPercent = 0x105;
  stats.remotes = {{.uid = kPeer, .bytes = 900}};
  signals.videoStats.emit(stats);
  settle();

  const auto audio = relay(1).receivedInside<PListenerAudioReport_v2>();
  ASSERT_THAT(audio, SizeIs(1));
  EXPECT_EQ(audio[0].peer, kPeer);
  EXPECT_EQ(audio[0].stat.delay, 11);
  EXPECT_THAT(audio[0].relays, ElementsAre(Field(&ListenerRelay::ip, parse_ipv4(relay(0).host())),
                                           Field(&ListenerRelay::ip, parse_ipv4(relay(1).host()))));
  EXPECT_EQ(relay(0).receivedInside<PListenerVideoReport>().at(0).stat.delay, 22);
  const auto downlink = relay(1).received<PVideoDownlinkStat>().at(0);
  EXPECT_EQ(std::tuple(downlink.peer, downlink.level, downlink.figure), std::tuple(kPeer, 5, 900));
}

TEST_F(RelayTest, ADyingSessionIsAlreadyOutOfTheListThatTheCallAsksAbout) {
  join();
  setKavCount(2);
  std::vector<int32_t> streaming;
  listener.react = [&] { streaming.push_back(controller->getStreamingCount()); };
  setKavCount(1);
  EXPECT_THAT(streaming, ElementsAre(1));

  listener.react = {};
  advance(1ms);
  setKavCount(2);
  listener.react = [&] { streaming.push_back(controller->getStreamingCount()); };
  signals.networkChanged.emit(true, kNetworkLan, kNetworkLan);
  EXPECT_THAT(streaming, ElementsAre(1, 0, 0));
}

// A join takes a few milliseconds here: ask the directory, hear its answer, log in, hear the relay. It is ended at each
// of them, by a leave and then the end of the call, or by the end of the call alone.
TEST_F(RelayTest, ALeaveOrTheEndOfTheCallAtAnyMomentOfAJoinLeavesNothingBehind) {
  service.directory().setLink({.delayMs = 2});
  relay(0).setLink({.delayMs = 2});
  for (int ms = 0; ms <= 10; ++ms) {
    for (const bool leaves : {true, false}) {
      SCOPED_TRACE(testing::Message() << ms << " ms, " << (leaves ? "leaving" : "released"));
      controller.emplace(call, listener);
      join();
      advance(std::chrono::milliseconds(ms));
      const bool wasIn = controller->isLoggedIn();
      if (leaves) signals.leaveChannel.emit();
      controller.reset();
      settle();
      const size_t heard = listener.states.size() + events.size();
      advance(5ms);
      if (wasIn) {
        EXPECT_EQ(relay(0).userCount(), 0) << "a session that was in says goodbye";
      }
      advance(15s);
      EXPECT_EQ(listener.states.size() + events.size(), heard) << "nothing of the call is left to speak";
    }
  }
  EXPECT_THAT(listener.joins, SizeIs(testing::Ge(4))) << "some joins got as far as the relay";
}

TEST_F(RelayTest, QuitsWithoutAWordToTheCallThatIsDestroyingIt) {
  join();
  controller.reset();
  settle();
  EXPECT_EQ(relay(0).userCount(), 0);
  EXPECT_THAT(listener.states, ElementsAre(State{0, kOk}));
}

// The session goes through all that makes it call out, and is shut down inside the first, the second, ... such call.
TEST_F(RelayTest, ASessionMayBeShutDownFromInsideWhateverItCalls) {
  constexpr int kCalls = 17;
  int callsLeft = 0;
  listener.wantedStreams[kPeer] = kVideoStreamLow;
  listener.react = [&] {
    if (--callsLeft == 0) controller->shutdownKav(0);
  };
  signals.kavEvent.connect(this, [&](const KavEventData&) { listener.react(); });
  signals.kavQos.connect(this, [&](int32_t, const KavQosData&) { listener.react(); });
  relay(0).dropIf<PLoginKavRes_v2>(standin::Direction::toClient, [](const auto&) { return true; });
  service.directory().setRelays({relay(0).host()});

  for (int fatal = 1; fatal <= kCalls; ++fatal) {
    SCOPED_TRACE(fatal);
    callsLeft = fatal;
    controller.emplace(call, listener);
    relay(0).recover();
    joinWithVideo();
    relaySends(fromPeer<PAudioData_v2>(3));
    relaySends(fromPeer<PAudioRexferRes_v2>(1));
    relaySends(fromPeer<PVideoData3>());
    relaySends(fromPeer<PVideoRexferRes_v3>());
    relaySends(fromPeer<PVideoDataHigh>());
    relaySends(fromPeer<PVideoData>());
    relaySends(fromPeer<PBroadcastPacket3>());
    relaySends(fromPeer<PBroadcastPacket>());
    relaySends(fromPeer<PVendorData>());
    relay(0).goSilent();
    advance(4200ms);
    relay(0).recover();
    relaySends(PVideoBitrateRes());
    EXPECT_LE(callsLeft, 0);
    EXPECT_FALSE(controller->isLoggedIn());
  }
}

}  // namespace
}  // namespace sorvan::test
