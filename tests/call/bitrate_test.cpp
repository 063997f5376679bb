#include "media/packets/control_packets.h"
#include "tests/call/call_fixture.h"

namespace sorvan::test {
namespace {

class BitrateTest : public CallTest {
 protected:
  // Its bitrate is 500 kbit/s.
  BitrateTest() { alice.set(keys::kVideoProfile, "40"); }

  int bitrateKbps() const { return std::stoi(alice.media().value(standin::key::kBitrate)) / 1000; }

  int afterReport(uint8_t loss, uint16_t cleanKbps, uint16_t lossyKbps) {
    relay().sendPresenterReport(kAlice, {.loss = loss, .cleanKbps = cleanKbps, .lossyKbps = lossyKbps});
    settle();
    return bitrateKbps();
  }
};

TEST_F(BitrateTest, FollowsThePresenterReports) {
  relay().setReporting(false);
  meetLive();

  const struct {
    uint8_t loss;
    uint16_t cleanKbps, lossyKbps;
    int expected;
  } steps[] = {
      {0, 900, 900, 500},                                            // at the profile's bitrate already
      {14, 100, 100, 500},                                           // too little loss to act on
      {15, 900, 381, 400}, {5, 900, 900, 400},                       // too much to raise
      {4, 382, 900, 400},                                            // a raise of 20 is not worth it
      {90, 900, 0, 400},                                             // and a bitrate of 0 does not end the adaptation
      {4, 900, 100, 440},  {15, 100, 900, 462}, {0, 900, 900, 508},  // the last step may pass the profile's bitrate
      {0, 900, 900, 508},  {50, 900, 190, 199}, {0, 900, 900, 199},  // a tenth of so little is never worth it
  };
  for (const auto& [loss, cleanKbps, lossyKbps, expected] : steps) {
    EXPECT_EQ(afterReport(loss, cleanKbps, lossyKbps), expected)
        << int{loss} << "%, " << cleanKbps << ", " << lossyKbps;
  }
}

TEST_F(BitrateTest, HeedsOnlyTheLastEntry) {
  meetLive();
  PPresenterReport report;
  relay().sendToUser(kAlice, report);
  report.entries = {{.loss = 50, .lossyKbps = 100}, {.loss = 50, .lossyKbps = 300}};
  relay().sendToUser(kAlice, report);
  settle();
  EXPECT_EQ(bitrateKbps(), 315);
}

TEST_F(BitrateTest, FallsOnALossyUplinkAndRecoversWithIt) {
  meetLive();
  relay().setLink(standin::Direction::toServer, {.lossPercent = 35}, kAlice);
  ASSERT_TRUE(advanceUntil([&] { return bitrateKbps() < 400; }, 10s));

  relay().setLink(standin::Direction::toServer, {}, kAlice);
  EXPECT_TRUE(advanceUntil([&] { return bitrateKbps() >= 475; }, 30s)) << bitrateKbps();
  EXPECT_THAT(relay().receivedInside<PNetOb>(), testing::IsEmpty());
}

TEST_F(BitrateTest, IsLeftAloneInAFreeChannel) {
  meetWithVideo();
  EXPECT_EQ(afterReport(50, 100, 100), 500);
}

}  // namespace
}  // namespace sorvan::test
