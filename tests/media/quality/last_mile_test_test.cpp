/*
 * Runs the link test that an engine makes outside calls against a local relay and directory, and
 * checks the grades it reports and the figures it leaves behind. A test spoils the link at the
 * relay or the directory, moves time forward and reads the reports of that span through
 * reportsDuring(). After disable(), or once a call starts, lastCall() holds the final quality and
 * loss. Pings go out every 100 ms and reports fall five seconds apart, which gives the expected
 * list sizes.
 */
#include "media/quality/last_mile_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sessions/packets/relay_packets.h"
#include "standins/services/local_service.h"
#include "tests/support/network_namespace.h"
#include "tests/support/test_engine.h"

namespace sorvan::test {
namespace {

using standin::Direction;
using testing::AllOf;
using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using testing::SizeIs;

TEST(LastMileGrade, TheWorseOfLossAndJitterDecides) {
  struct Case {
    uint32_t loss;
    uint32_t jitter;
    int quality;
  };
  // Each limit belongs to the better grade: 10% loss is still 1, 11% is 2. Jitter goes from 1
  // straight to 3 between 600 and 601 ms. In the last case 60% gives 5 and 700 ms gives 3, so 5
  // stands.
  const Case cases[] = {{10, 600, 1}, {11, 0, 2},   {20, 0, 2},   {21, 0, 3},  {30, 0, 3},
                        {31, 0, 4},   {50, 0, 4},   {51, 0, 5},   {0, 601, 3}, {0, 1000, 3},
                        {0, 1001, 4}, {0, 2000, 4}, {0, 2001, 5}, {60, 700, 5}};
  for (const Case& each : cases) {
    EXPECT_EQ(LastMileTest::grade(each.loss, each.jitter), each.quality) << each.loss << "% " << each.jitter << " ms";
  }
}

class LastMile : public testing::Test {
 protected:
  void enable() { engine.set(R"({"rtc.lastmile_test":true})"); }
  void disable() { engine.set(R"({"rtc.lastmile_test":false})"); }

  std::vector<int> reportsDuring(std::chrono::milliseconds duration) {
    engine.events().clear();
    advance(duration);
    std::vector<int> levels;
    for (const RecordedEvent& event : engine.events().all(Event::lastmileQuality)) {
      levels.push_back(static_cast<int>(event.number(0)));
    }
    return levels;
  }

  // Of every five echoes.
  void loseEchoes(int lost) {
    // With lost = 2, a seq that leaves 3 or 4 when divided by five is dropped, which is 40%; with
    // 5 no echo gets through.
    relay.dropIf<PPongET>(Direction::toClient, [lost](const PPongET& pong) { return pong.seq % 5 >= 5 - lost; });
  }

  // The order matters: the service is built on the loop and the engine on the service's settings,
  // and they are destroyed the other way round.
  TestLoop serverLoop;
  standin::LocalService service{serverLoop};
  standin::Relay& relay = service.relay();
  TestEngine engine{{.settings = service.settings()}};
};

TEST_F(LastMile, ACleanLinkIsExcellentHoweverLong) {
  relay.setLink({.delayMs = 450});
  enable();
  enable();
  // The first report finds too little to go by.
  EXPECT_THAT(reportsDuring(20s), ElementsAre(kQualityExcellent, kQualityExcellent, kQualityExcellent));
  EXPECT_THAT(service.relay(1).received<PPingET>(), IsEmpty());

  const auto pings = relay.received<PPingET>();
  EXPECT_EQ(pings.at(0).seq, 0);
  // A second series of pings, started by the repeated enable(), would bring the hundredth sooner
  // than 100 * 100 ms.
  EXPECT_EQ(pings.at(100).tick - pings.at(0).tick, 10000);
}

TEST_F(LastMile, ALossyLinkIsBad) {
  loseEchoes(2);
  enable();
  EXPECT_THAT(reportsDuring(20s), AllOf(SizeIs(3), Each(kQualityBad)));

  disable();
  EXPECT_EQ(engine.call().lastCall().lastmileQuality, kQualityBad);
  EXPECT_NEAR(engine.call().lastCall().lastmileLoss, 40, 2);
  EXPECT_THAT(reportsDuring(20s), IsEmpty());
}

TEST_F(LastMile, AJitteryLinkIsPoorThoughNothingIsLost) {
  enable();
  advance(10s);
  relay.setLink(Direction::toClient, {.jitterMs = 790});
  // Lets the interval in which the link changes pass, so that its report is not among the three
  // below.
  advance(5s);
  EXPECT_THAT(reportsDuring(15s), AllOf(SizeIs(3), Each(kQualityPoor)));
  disable();
  EXPECT_LE(engine.call().lastCall().lastmileLoss, 10);
}

TEST_F(LastMile, AServerThatFallsSilentIsDownUntilItAnswersAgain) {
  enable();
  advance(10s);
  relay.goSilent();
  EXPECT_THAT(reportsDuring(10s), ElementsAre(kQualityDown, kQualityDown));

  relay.recover();
  EXPECT_THAT(reportsDuring(20s), AllOf(Not(IsEmpty()), Each(kQualityExcellent)));

  relay.goSilent();
  EXPECT_THAT(reportsDuring(5s), ElementsAre(kQualityDown));
  disable();
  EXPECT_EQ(engine.call().lastCall().lastmileQuality, kQualityDown);
  EXPECT_EQ(engine.call().lastCall().lastmileLoss, 100);
}

TEST_F(LastMile, ASocketClosedByANetworkChangeIsDownWithAllLost) {
  enable();
  advance(10s);
  // With the directory silent no new relay can be found after the network change, though the old
  // relay itself still answers.
  service.directory().goSilent();
  engine.setNetwork({.ipv6 = "2001:db8::2", .type = kNetworkLan});
  EXPECT_THAT(reportsDuring(5s), ElementsAre(kQualityDown));
  disable();
  EXPECT_EQ(engine.call().lastCall().lastmileLoss, 100);
}

TEST_F(LastMile, WithoutADirectoryItIsDownOnceAndThenWaits) {
  service.directory().goSilent();
  enable();
  // Twenty seconds have room for four reports, yet one is expected: a failed search, unlike a
  // relay that falls silent, is not reported again and again.
  EXPECT_THAT(reportsDuring(20s), ElementsAre(kQualityDown));

  service.directory().recover();
  EXPECT_THAT(reportsDuring(20s), AllOf(Not(IsEmpty()), Each(kQualityExcellent)));
}

TEST_F(LastMile, AStrangersEchoesDoNotCount) {
  // The relay's own echoes are all dropped, while the stranger answers the newest ping with the
  // same body from another address. If those answers counted, 15 s would bring reports.
  loseEchoes(5);
  enable();
  const standin::DatagramSocket stranger(serverLoop, ip::to_address(service.block().address(100), 5888), nullptr);
  for (int i = 0; i < 150; ++i) {
    advance(100ms);
    const auto ping = relay.received<PPingET>().back();
    PPongET pong;
    static_cast<EchoBody&>(pong) = ping;
    packer out;
    ASSERT_TRUE(pong.pack(out));
    stranger.send(ping.client.address, out.bytes());
  }
  EXPECT_EQ(engine.events().count(Event::lastmileQuality), 0);
}

TEST_F(LastMile, StopsForACallAndReturnsAfterIt) {
  loseEchoes(2);
  enable();
  advance(10s);

  engine.join("lobby", 7);
  EXPECT_EQ(engine.call().lastCall().lastmileQuality, kQualityBad);
  relay.clearHistory();
  advance(10s);
  EXPECT_THAT(relay.received<PPingET>(), IsEmpty());

  engine.leave();
  // The test starts afresh after the call, so the first of the two reporting moments in 10 s
  // passes without a report.
  EXPECT_THAT(reportsDuring(10s), ElementsAre(kQualityBad));

  // One that has had no time to report leaves no stale figures behind.
  disable();
  enable();
  engine.startEchoTest();
  EXPECT_EQ(engine.call().lastCall().lastmileQuality, kQualityUnknown);
  EXPECT_EQ(engine.call().lastCall().lastmileLoss, -1);
}

TEST_F(LastMile, FindsANewServerAfterANetworkChange) {
  enable();
  advance(10s);
  relay.goSilent();
  service.directory().setRelays({service.relay(1).host()});
  engine.setNetwork(wifiNetwork());
  // Four reports, one more than a fresh start gives in 20 s, leave no gap and no kQualityDown for
  // the move.
  EXPECT_THAT(reportsDuring(20s), AllOf(SizeIs(4), Each(kQualityExcellent)));
}

TEST_F(LastMile, PingsARelayOfTheNetworksFamily) {
  if (!runsInOwnNetwork()) return;
  standin::RelayBackbone backbone;
  const standin::Relay overIpv6(serverLoop, "::1", backbone);
  const standin::Directory directory(serverLoop, "::1", {relay.host(), overIpv6.host()});
  engine.set(R"({"rtc.kavc_list":[")" + service.directory().host() + R"(","::1"]})");
  enable();
  advance(10s);
  EXPECT_THAT(relay.received<PPingET>(), SizeIs(100));

  engine.setNetwork({.ipv6 = "2001:db8::2", .type = kNetworkLan});
  EXPECT_THAT(reportsDuring(10s), ElementsAre(kQualityExcellent, kQualityExcellent));
  EXPECT_THAT(relay.received<PPingET>(), SizeIs(100));
  EXPECT_THAT(overIpv6.received<PPingET>(), SizeIs(100));
}

}  // namespace
}  // namespace sorvan::test
