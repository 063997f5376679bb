/*
 * Takes one controller through meeting the other member, measuring the path, losing the member and
 * starting over. Tests typically call connect(), then send packets from the member, a stranger or
 * the ICE server, or move the clock, and read the outcome from the listener, the signal records
 * and what the scripted members received. The helpers that address the controller look up its
 * latest join, so they need one to have reached the ICE server.
 */
#include "tests/sessions/p2p/p2p_fixture.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

class P2PControllerTest : public P2PFixture {
 protected:
  // Two of the five packets are video, so a sender that is heard adds 5 to arrivals() and a
  // refused one adds 0.
  void sendsEveryKindOfMedia(ScriptedMember& sender) {
    sends(sender, fromPeer<PAudioData_p2p>());
    sends(sender, fromPeer<PVideoData3>());
    sends(sender, fromPeer<PVideoDataHigh>());
    sends(sender, fromPeer<PBroadcastPacket3>());
    sends(sender, fromPeer<PVendorData>());
  }

  size_t arrivals() const {
    return listener.audio.size() + listener.video.size() + listener.broadcasts.size() + listener.vendorMessages.size();
  }
};

TEST_F(P2PControllerTest, APingConnectsAMemberAndAPongMakesThePathAvailable) {
  // The member ignores pings until a join is recorded, so its automatic pong cannot be what
  // connects it.
  peer.dropIf<p_ping_peer2>(standin::Direction::toServer, [&](const auto&) { return listener.joins.empty(); });
  connect();
  auto ping = probe<p_ping_peer2>();
  ping.ts = 77;
  sends(peer, ping);
  EXPECT_THAT(listener.states, ElementsAre(State{9, kOk}));
  EXPECT_THAT(listener.joins, ElementsAre(9));
  EXPECT_THAT(stunResults, ElementsAre(20));
  ASSERT_THAT(peer.received<p_pong_peer2>(), SizeIs(1));
  const p_pong_peer2 pong = peer.received<p_pong_peer2>()[0];
  // The pong swaps the ids and the uids and returns ts = 77 untouched, from which a sender can
  // work out the round trip.
  EXPECT_EQ(PeerProbeBody::fields(pong),
            std::tie(ping.resource, ping.toId, ping.fromId, ping.toUid, ping.fromUid, ping.ts));
  // Hearing a ping is not enough. The path waits for the member to answer a ping of the
  // controller's own.
  EXPECT_FALSE(controller->isP2PAvailable());

  advance(1s);
  EXPECT_TRUE(controller->isP2PAvailable());
  EXPECT_THAT(listener.joins, SizeIs(1));
}

TEST_F(P2PControllerTest, TheDelayIsTheLeastOfTheLastFourSamples) {
  // Unanswered pings keep further samples out, so only the pongs sent below count.
  peer.dropIf<p_ping_peer2>(standin::Direction::toServer, [](const auto&) { return true; });
  connect();
  std::vector<uint16_t> delays;
  // A pong from the future gives no sample, and one from long ago does not wrap round to a good one.
  for (const int roundTrip : {-1, 131072, 78, 38, 58, 100, 118, 118, 0}) {
    auto pong = probe<p_pong_peer2>();
    // A sample is half the round trip plus 1: 78 gives 40 and 38 gives 20. 131072 would give
    // 65537, which is held at 65535.
    pong.ts -= roundTrip;
    sends(peer, pong);
    delays.push_back(controller->delay());
  }
  // The 20 wins while it is among the last four. The second 118 leaves 30, 51, 60 and 60, so the
  // least becomes 30.
  EXPECT_THAT(delays, ElementsAre(0, 65535, 40, 20, 20, 20, 20, 30, 1));
}

TEST_F(P2PControllerTest, GivesUpASilentMemberAfter30SecondsWithoutAWord) {
  connect();
  // A long healthy spell first shows that the limit runs from the last word heard, not from the
  // connection.
  advance(60s);
  peer.goSilent();
  advance(30s);
  EXPECT_TRUE(controller->isP2PAvailable());
  advance(1s);
  EXPECT_FALSE(controller->isP2PAvailable());
  EXPECT_THAT(listener.states, ElementsAre(State{9, kOk}));
  EXPECT_THAT(stunResults, ElementsAre(20));

  peer.recover();
  sends(peer, probe<p_ping_peer2>());
  sendsEveryKindOfMedia(peer);
  EXPECT_THAT(peer.received<p_pong_peer2>(), IsEmpty());
  // Six packets were sent since the member was given up, yet one warning is logged.
  EXPECT_EQ(logged.count(LogLevel::warning, "peer not found"), 1);
  EXPECT_EQ(arrivals(), 0);
}

TEST_F(P2PControllerTest, IgnoresWhatIsMeantForAnotherUser) {
  connect();
  // Each ping is wrong in a single field, so every check is tested by itself.
  std::vector pings(3, probe<p_ping_peer2>());
  pings[0].resource = "another-lobby";
  pings[1].toId = "peer-another";
  pings[2].toUid = kUid + 100;
  for (const p_ping_peer2& ping : pings) sends(peer, ping);
  EXPECT_THAT(peer.received<p_pong_peer2>(), IsEmpty());

  auto start = introduction();
  start.fromUid = kUid + 100;
  // Were this introduction accepted, the disabling detail would close the path and fail the last
  // check.
  start.detail = {{p_start_stun3::kDisabledKey, "1"}};
  iceSends(start);
  auto notice = aboutUs<p_peer_change_addr>();
  notice.uid = kUid + 100;
  iceSends(notice);
  EXPECT_TRUE(controller->isP2PAvailable());
}

TEST_F(P2PControllerTest, AStrangersPacketsChangeNothing) {
  connect();
  sendsEveryKindOfMedia(stranger);
  EXPECT_EQ(arrivals(), 0);

  auto start = introduction();
  start.toAddresses = {stranger.address()};
  start.detail = {{p_start_stun3::kDisabledKey, "1"}};
  auto pong = aboutUs<p_pong_ice2>();
  pong.peers = {{"a", 1}, {"b", 2}, {"c", 3}};
  auto reply = aboutUs<p_join_ice3_reply>();
  reply.peers = pong.peers;
  // Pointers keep each packet's own type, where a list of packet values would slice it.
  for (const packet* forged : std::initializer_list<const packet*>{&start, &pong, &reply}) sends(stranger, *forged);
  sends(stranger, aboutUs<p_peer_change_addr>());
  sends(stranger, aboutUs<p_quit_ice_reply>());
  EXPECT_TRUE(controller->isP2PAvailable());
  // Obeying the address change would have opened the controller a second time.
  EXPECT_EQ(opens, 1);
  EXPECT_THAT(stranger.received<p_ping_peer2>(), IsEmpty());

  // Nor does a ping turn it into the member.
  sends(stranger, probe<p_ping_peer2>());
  sendsEveryKindOfMedia(stranger);
  sendMessage();
  EXPECT_EQ(arrivals(), 0);
  EXPECT_THAT(peer.received<PVendorData>(), SizeIs(1));

  peer.clearHistory();
  // A quit reply that was obeyed would have stopped these pings.
  advance(1s);
  EXPECT_FALSE(peer.received<p_ping_peer2>().empty());
}

TEST_F(P2PControllerTest, AQuitReplyFromAServerStopsTheTick) {
  connect();
  iceSends(aboutUs<p_quit_ice_reply>());
  peer.clearHistory();
  advance(10s);
  EXPECT_THAT(peer.received<p_ping_peer2>(), IsEmpty());
}

TEST_F(P2PControllerTest, AMemberBehindANatIsHeardAtBothItsAddressesAndSentToAtTheObservedOne) {
  // The stranger's host again, but here its ping comes before any member is connected, so it is
  // taken for the member.
  ScriptedMember& nat = stranger;
  peer.dropIf<p_ping_peer2>(standin::Direction::toServer, [](const auto&) { return true; });
  connect();
  sendsEveryKindOfMedia(peer);
  EXPECT_EQ(arrivals(), 0) << "announced, but not connected yet";

  sends(nat, probe<p_ping_peer2>());
  advance(1s);
  sendsEveryKindOfMedia(nat);
  sendsEveryKindOfMedia(peer);
  EXPECT_EQ(arrivals(), 10);
  EXPECT_EQ(sendMessage(), kOk);
  EXPECT_THAT(nat.received<PVendorData>(), SizeIs(1));
  EXPECT_THAT(peer.received<PVendorData>(), IsEmpty());
}

TEST_F(P2PControllerTest, AnAddressChangeStartsOverFromInsideItsOwnHandler) {
  connect();
  sendMessage();
  const std::string peerId = ownJoin().peerId;
  // Even inside the notification a send must find the path closed. The hook is removed below so
  // that later callbacks are not held to this.
  listener.react = [this] {
    broadcast_packet_t record;
    EXPECT_EQ(controller->sendVendorData(record), -kErrNotReady);
  };
  iceSends(aboutUs<p_peer_change_addr>());
  listener.react = nullptr;
  EXPECT_THAT(listener.states, ElementsAre(State{9, kOk}, State{0, kErrCanceled}));
  EXPECT_THAT(switches, ElementsAre(1, 0));
  EXPECT_EQ(opens, 2);
  EXPECT_EQ(controller->txBytes(), 0);
  EXPECT_FALSE(ice().hasUser(kUid));

  // The directory is not asked again, so the server is joined only after it has timed out.
  advance(29s);
  EXPECT_FALSE(ice().hasUser(kUid));
  advance(11s);
  // The new join carries the old peer id, so starting over does not change who this user is to the
  // server.
  EXPECT_EQ(ownJoin().peerId, peerId);
  iceSends(introduction());
  EXPECT_EQ(sendMessage(), kOk);
  EXPECT_THAT(listener.joins, ElementsAre(9, 0));
}

// 3G to 4G counts as the same kind, and a change to an unknown or lost network leaves the
// controller as it is.
TEST_F(P2PControllerTest, StartsOverOnlyOnAnotherKindOfNetwork) {
  const struct {
    int32_t from, to;
    bool ipv6OnlyChanged, startsOver;
  } cases[] = {
      {kNetworkLan, kNetworkWifi, false, true},
      {kNetworkDisconnected, kNetwork4G, false, true},
      {kNetworkWifi, kNetworkWifi, true, true},
      {kNetworkWifi, kNetworkWifi, false, false},
      {kNetwork3G, kNetwork4G, false, false},
      {kNetworkLan, kNetworkUnknown, false, false},
      {kNetworkLan, kNetworkDisconnected, false, false},
  };
  directoryAnswers();
  for (const auto& change : cases) {
    // One controller goes through all the cases, so the count starts again for each.
    opens = 0;
    changeNetwork(change.from, change.to, change.ipv6OnlyChanged);
    EXPECT_EQ(opens, change.startsOver ? 1 : 0) << change.from << " to " << change.to;
  }
}

TEST_F(P2PControllerTest, StaysClosedOnAnIpv6OnlyNetwork) {
  NetworkMonitor& monitor = context.engine.getNetworkMonitor();
  const network_info_t withIpv4 = monitor.networkInfo();
  monitor.updateNetworkInfo({.ipv6 = "2001:db8::1", .type = kNetworkLan});
  directoryAnswers();
  advance(10s);
  EXPECT_THAT(ice().received<p_join_ice3>(), IsEmpty());

  monitor.updateNetworkInfo(withIpv4);
  // The kinds are equal, so the flag alone causes the restart, and the join needs no second answer
  // from the directory.
  changeNetwork(kNetworkLan, kNetworkLan, /*ipv6OnlyChanged=*/true);
  EXPECT_TRUE(ice().hasUser(kUid));
}

TEST_F(P2PControllerTest, KeepsTheVendorKeyAndTheStunIdOutOfTheLog) {
  logged.clear();
  connect();
  advance(5s);
  auto ping = probe<p_ping_peer2>();
  ping.resource += "2";
  sends(peer, ping);
  iceSends(aboutUs<p_quit_ice_reply>());
  iceSends(aboutUs<p_peer_change_addr>());
  // Of the ten characters before the dash, four stay and six become stars. A part as short as "ab"
  // below is left whole.
  EXPECT_EQ(logged.count("[ch9] resource '0123******-lobby' mismatch '0123******-lobby2'"), 1);
  EXPECT_EQ(logged.count(TestContext::kVendorKey), 0);
  EXPECT_EQ(logged.count(introduction().stunId), 0);
  EXPECT_EQ(maskResource("ab-long-lobby"), "ab-long-lobby");
}

}  // namespace
}  // namespace sorvan::test
