/*
 * Follows the controller from the first directory result to its ICE servers: joining, pinging,
 * asking for the other member and giving the path up. directoryAnswers() starts it, while scripted
 * members join the local ICE servers by hand and iceSends() injects server packets. Two more
 * servers, besides the one of the fixture, serve the tests with configured lists. Whether a path
 * may be used depends on the ICE server as well as on the peer, which the later tests show by
 * silence, refusals and a third member.
 */
#include "commons/util/format.h"
#include "tests/sessions/p2p/p2p_fixture.h"

namespace sorvan::test {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

class IceServersTest : public P2PFixture {
 protected:
  // Makes `uid` a member, at the address of `member`.
  static void joins(ScriptedMember& member, uint32_t uid, const standin::IceServer& server) {
    // Built by hand with the resource of the channel, so the server lists the member together with
    // the client under test.
    p_join_ice3 join;
    join.resource = kResource;
    join.peerId = kPeerId;
    join.uid = uid;
    member.send({ip::to_address(server.host(), kFirstIcePort), ScriptedMember::kPort}, join);
    settle();
  }

  static size_t requestsForThePeer(const standin::IceServer& server) {
    // Requests that name our own uid are sent as well and must not be counted.
    return std::ranges::count(server.received<p_stun_request3>(), kPeer, &p_stun_request3::toUid);
  }

  standin::IceServer second{serverLoop, service.block().address(102)};
  standin::IceServer third{serverLoop, service.block().address(103)};
};

TEST_F(IceServersTest, JoinsAtTheFirstDirectoryResultAndQuitsWithTheChannel) {
  advance(10s);
  EXPECT_THAT(ice().received<p_join_ice3>(), IsEmpty());

  directoryAnswers();
  // A later result with another cid changes nothing: there is still one join, at the port chosen
  // for the first.
  directoryAnswers(kCid + 1);
  advance(10s);
  ASSERT_THAT(ice().received<p_join_ice3>(), SizeIs(1));
  const auto join = ownJoin();
  EXPECT_EQ(join.client.serverPort, 3002);
  EXPECT_EQ(join.vendorKey, TestContext::kVendorKey);
  EXPECT_EQ(join.resource, kResource);
  EXPECT_THAT(join.peerId, testing::MatchesRegex("peer-[0-9]+"));
  EXPECT_THAT(join.localAddresses, ElementsAre(address_info_v2{"127.0.0.1", {join.client.address.port()}}));
  EXPECT_THAT(ice().received<p_ping_ice2>(),
              ElementsAre(testing::Field(&p_ping_ice2::seq, 1), testing::Field(&p_ping_ice2::seq, 2)));

  signals.leaveChannel.emit();
  advance(10s);
  EXPECT_FALSE(ice().hasUser(kUid));
  // The same two pings as before leaving, so none went out in these 10 seconds.
  EXPECT_THAT(ice().received<p_ping_ice2>(), SizeIs(2));
  EXPECT_THAT(listener.states, ElementsAre(State{0, kErrCanceled}));
  EXPECT_THAT(switches, ElementsAre(0));
}

TEST_F(IceServersTest, PicksTheServersAgainAfterADirectoryTimeOut) {
  context.setParameters(format(R"({"rtc.ice_list2":{"ice96":"%s"}})", second.host().c_str()));
  directoryAnswers(0);
  // The port follows from the cid: 0 leads to 3000, and 0xFFFFFFFF to 3003 below.
  EXPECT_EQ(ownJoin().client.serverPort, 3000);

  // The first result had cid 0, so this one does choose the servers again, now from the list under
  // ice96. The opening is still counted once.
  directoryAnswers(0xFFFFFFFF);
  advance(5s);
  ASSERT_THAT(second.received<p_join_ice3>(), SizeIs(1));
  EXPECT_EQ(second.received<p_join_ice3>()[0].client.serverPort, 3003);
  EXPECT_EQ(opens, 1);
}

TEST_F(IceServersTest, WaitsForAUidBeforeItJoins) {
  call.setUid(0);
  directoryAnswers();
  advance(5s);
  EXPECT_THAT(ice().received<p_join_ice3>(), IsEmpty());

  // No new directory result is needed; the pending join goes out once there is a uid.
  call.setUid(kUid);
  advance(5s);
  EXPECT_TRUE(ice().hasUser(kUid));
}

TEST_F(IceServersTest, AsksForAMemberAtEachConfiguredServerThatListsIt) {
  // The empty entries between and after the commas are skipped, which leaves three servers.
  context.setParameters(format(R"({"rtc.ice_list2":{"ice35":"%s,,%s,%s,"}})", ice().host().c_str(),
                               second.host().c_str(), third.host().c_str()));
  std::map<address_info_v2, address_info_v2> seenBy;
  signals.p2pJoinIce.connect(this, [&](uint32_t, uint64_t, const auto& external, const auto&) { seenBy = external; });
  joins(peer, kPeer, ice());
  joins(peer, kPeer, second);
  // A peer that answered could end the search before each server has been asked.
  peer.goSilent();
  directoryAnswers();
  EXPECT_THAT(seenBy, SizeIs(3));
  EXPECT_EQ((seenBy[{third.host(), {3002}}]).to_address(), ownJoin().client.address);
  // The peer has not joined here, so this server is asked about our own uid and nobody else.
  EXPECT_THAT(third.received<p_stun_request3>(), Each(testing::Field(&p_stun_request3::toUid, kUid)));
  EXPECT_GT(requestsForThePeer(ice()), 0);
  EXPECT_GT(requestsForThePeer(second), 0);
}

TEST_F(IceServersTest, SendsNothingToAHostName) {
  context.setParameters(format(R"({"rtc.ice_list2":{"ice35":"ice.test,%s"}})", ice().host().c_str()));
  const auto& traffic = context.engine.eventEngine().traffic;
  const uint32_t before = traffic.tx_packets;
  directoryAnswers();
  auto start = introduction();
  start.toAddresses = {{"peer.test", {ScriptedMember::kPort}}};
  iceSends(start);
  // Every packet sent is accounted for at the ICE server. One to ice.test or peer.test would make
  // the left side larger.
  EXPECT_EQ(traffic.tx_packets - before,
            ice().received<p_join_ice3>().size() + ice().received<p_stun_request3>().size());
}

TEST_F(IceServersTest, AsksEverySecondFor30SecondsForAMemberThatCannotBeReached) {
  joins(peer, kPeer, ice());
  peer.goSilent();
  directoryAnswers();
  advance(30s);
  // One request at once and one in each of the 30 seconds. The failure is reported after that,
  // without a change of state for the listener.
  EXPECT_EQ(requestsForThePeer(ice()), 31);
  EXPECT_THAT(stunResults, IsEmpty());

  advance(10s);
  EXPECT_EQ(requestsForThePeer(ice()), 31);
  EXPECT_THAT(stunResults, ElementsAre(21));
  EXPECT_THAT(listener.states, IsEmpty());
}

TEST_F(IceServersTest, SeeksNobodyAmongThreeMembers) {
  int joinReports = 0;
  signals.p2pJoinIce.connect(this, [&](const auto&...) { ++joinReports; });
  joins(peer, kPeer, ice());
  // With the client itself this makes three members, and a direct path is meant for two.
  joins(stranger, kPeer + 1, ice());
  directoryAnswers();
  advance(10s);
  EXPECT_THAT(ice().received<p_stun_request3>(), IsEmpty());
  EXPECT_EQ(joinReports, 0);
}

TEST_F(IceServersTest, AThirdMemberSuspendsThePathAndItsTimeOuts) {
  connect();
  auto pong = aboutUs<p_pong_ice2>();
  pong.peers = {{"a", kUid}, {"b", kPeer}, {"c", kPeer + 1}};
  // The server's own pongs list the real members and would undo the third one. The injected pong
  // has to carry seq 0 to pass.
  ice().dropIf<p_pong_ice2>(standin::Direction::toClient, [](const p_pong_ice2& each) { return each.seq != 0; });
  peer.clearHistory();
  // A pong every 10 seconds keeps the ICE server from timing out, so the 40 seconds test the path
  // to the peer alone, which is not even pinged.
  for (int round = 0; round < 4; ++round) {
    iceSends(pong);
    advance(10s);
  }
  EXPECT_FALSE(controller->isP2PAvailable());
  EXPECT_THAT(peer.received<p_ping_peer2>(), IsEmpty());

  pong.peers.pop_back();
  iceSends(pong);
  // The path is back with the pong itself, without a new search, as its time-out was suspended
  // too.
  EXPECT_TRUE(controller->isP2PAvailable());
}

TEST_F(IceServersTest, AsksARefusingServerEveryFifthSecond) {
  ice().refuse(3);
  connect();
  advance(10s);
  // At the start, after 5 and after 10 seconds. The path found by connect() does not count without
  // a server that accepts the join.
  EXPECT_THAT(ice().received<p_join_ice3>(), SizeIs(3));
  EXPECT_EQ(logged.count(LogLevel::warning, "[ch9] joining ice server reply error: 3"), 3);
  EXPECT_FALSE(controller->isP2PAvailable());
}

TEST_F(IceServersTest, ASilentServerCostsThePathUntilItAnswersAgain) {
  connect();
  listener.states.clear();
  ice().goSilent();
  // One second short of 30 the path still holds; it is lost within the next 10.
  advance(29s);
  EXPECT_TRUE(controller->isP2PAvailable());
  advance(10s);
  EXPECT_FALSE(controller->isP2PAvailable());
  EXPECT_THAT(listener.states, ElementsAre(State{9, kErrOpenChannelTimedOut}, State{9, kErrOpenChannelTimedOut}));

  // The join reply ends the silence: the server does not time out once more before its first pong.
  ice().recover();
  advance(5s);
  listener.states.clear();
  // Looks once a second, so that a short loss in between is noticed too.
  for (int seconds = 0; seconds < 15; ++seconds) {
    EXPECT_TRUE(controller->isP2PAvailable()) << seconds;
    advance(1s);
  }
  EXPECT_THAT(listener.states, IsEmpty());
}

}  // namespace
}  // namespace sorvan::test
