#include "sessions/relay/kav_qos.h"

#include <gmock/gmock.h>

#include "commons/time/clock.h"
#include "engine/context/call_signals.h"
#include "sessions/packets/kav_qos_data.h"
#include "sessions/packets/relay_packets.h"
#include "sessions/packets/relay_report_packets.h"
#include "tests/sessions/recording_listener.h"

namespace sorvan::test {
namespace {

class KavQosTest : public testing::Test, public sigslot::has_slots {
 protected:
  KavQosTest() {
    signals.kavQos.connect(this, [this](int32_t, const KavQosData& data) { sample = data; });
  }

  // The same happens in both directions, and a pong tells of it.
  void carry(uint32_t sent, uint32_t received) {
    for (uint32_t i = 0; i < received; ++i) qos.onAudioReceived();
    pong.serverTx += sent;
    pong.clientTx += sent;
    pong.serverRx += received;
    qos.onPong(pong);
  }

  void pongAfter(int32_t ms) {
    pong.echoedTs = tick_ms() - ms;
    qos.onPong(pong);
  }

  CallSignals signals;
  RecordingListener listener;
  KavQos qos{0, signals, listener};
  PPong1_v3 pong;
  KavQosData sample;
};

TEST_F(KavQosTest, GradesTheLossOfEachDirection) {
  const struct {
    uint32_t sent, received;
    Quality level;
    int32_t value;
  } cases[] = {
      {100, 100, kQualityExcellent, 0},   {100, 99, kQualityGood, 1},
      {100, 90, kQualityPoor, 10},        {100, 70, kQualityBad, 30},
      {100, 51, kQualityBad, 49},         {100, 50, kQualityVeryBad, 50},
      {100, 101, kQualityExcellent, 101}, {100, 102, kQualityUnknown, 0},
      {90, 0, kQualityUnknown, 0},        {0x7FFFFFFF, 0, kQualityVeryBad, 100},
      {120, 121, kQualityExcellent, 121}, {91, 92, kQualityExcellent, 101},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(testing::Message() << each.received << " of " << each.sent);
    qos.reset();
    pong = {};
    carry(each.sent, each.received);
    EXPECT_EQ(qos.downlink().level, each.level);
    EXPECT_EQ(qos.uplink().level, each.level);
    EXPECT_EQ(sample.downlink, each.value);
    EXPECT_EQ(sample.uplink, each.value);
  }
}

TEST_F(KavQosTest, LetsAnIntervalGrowUntilItCanBeGradedAndThenStartsTheNext) {
  carry(90, 40);
  carry(10, 10);
  EXPECT_EQ(sample.downlink, 50);
  carry(100, 60);
  EXPECT_EQ(sample.downlink, 40);
  EXPECT_EQ(sample.uplink, 40);
  EXPECT_EQ(qos.downlink().count, 2) << "bad and very bad are one run";

  pong.serverTx += 100;  // and nothing arrives
  pong.clientTx += 100;
  pong.serverRx += 80;
  qos.onPong(pong);
  EXPECT_EQ(sample.downlink, 100);
  EXPECT_EQ(sample.uplink, 20);
  EXPECT_EQ(qos.uplink().count, 1);
}

TEST_F(KavQosTest, TakesTheRoundTripFromTheBestFourOfTheLastEightPongs) {
  pong.peerRtt = {{8, 120}};
  for (const int32_t ms : {10, 100, 20, 30, 40, 200, 200, 200}) pongAfter(ms);
  EXPECT_EQ(qos.rtt(), 25);
  pongAfter(200);
  EXPECT_EQ(qos.rtt(), 47);
  EXPECT_EQ(listener.videoRtt, 47);
  EXPECT_EQ(listener.peerRtts[8], 120);

  pongAfter(-5);
  EXPECT_EQ(sample.rtt, -5);
  EXPECT_EQ(qos.rtt(), 47);
  EXPECT_EQ(listener.rttUpdates, 9);
}

TEST_F(KavQosTest, GradesASpeakerReportByItsFirstLossFigure) {
  PSpeakerReport report;
  report.stat.plainLost = 100;
  qos.onSpeakerReport(report);
  EXPECT_EQ(qos.speaker().level, kQualityExcellent);
  report.stat.lost = 255;
  qos.onSpeakerReport(report);
  EXPECT_EQ(qos.speaker().level, kQualityVeryBad);
}

}  // namespace
}  // namespace sorvan::test
