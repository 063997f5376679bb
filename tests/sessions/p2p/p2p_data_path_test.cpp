/*
 * Checks when the peer-to-peer path may carry data, and what passes over it in each direction.
 * Availability follows from the measured delay and the terms of the introductions, while a change
 * of path is reported by the next send. The tests therefore alter the conditions first, then send,
 * and compare the result code with the signals and with the packets the member received.
 */
#include "tests/sessions/p2p/p2p_fixture.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

class P2PDataPathTest : public P2PFixture {
 protected:
  // The payload is checked after the call because the controller must leave the caller's record
  // intact.
  int sendVideo(uint8_t stream = kVideoStreamHigh) {
    video_packet_t record;
    record.stream = stream;
    record.payload = "a frame";
    const int result = controller->sendVideoPacket(record);
    EXPECT_EQ(record.payload, "a frame");
    settle();
    return result;
  }
};

TEST_F(P2PDataPathTest, FollowsTheTermsOfTheLatestIntroduction) {
  // The steps run on one controller, so a term can outlast its introduction: key 2 with "1" closes
  // the path, the empty detail after it does not reopen it, and "2" does. With key 1 at "3" the
  // delay of 25 must not exceed the threshold, so 24 fails and 25 passes. The low 16 bits of
  // 0x10000 + 24 are 24, and that step is expected to fail too.
  const struct {
    IceDetail detail;
    uint32_t threshold;
    bool available;
  } steps[] = {
      {{}, 20, true},           {{{1, "3"}}, 24, false},  {{{1, "3"}}, 25, true}, {{{1, "none"}}, 0x10000 + 24, false},
      {{{1, "2nd"}}, 24, true}, {{{2, "1"}}, 100, false}, {{}, 100, false},       {{{2, "2"}}, 100, true},
  };
  peer.setRoundTrip(48);
  directoryAnswers();
  for (const auto& step : steps) {
    auto start = introduction();
    start.detail = step.detail;
    start.rtt = step.threshold;
    iceSends(start);
    // Longer than the 48 ms round trip, which gives a delay of 48 / 2 + 1 = 25.
    advance(100ms);
    ASSERT_EQ(controller->delay(), 25);
    EXPECT_EQ(controller->isP2PAvailable(), step.available) << "step " << &step - steps;
  }
}

TEST_F(P2PDataPathTest, OnlyASendReportsAChangeOfPath) {
  std::vector<uint32_t> beginnings;
  signals.p2pSendDataBeginning.connect(this, [&](uint32_t uid, auto...) { beginnings.push_back(uid); });
  EXPECT_EQ(sendVideo(), -kErrNotReady);
  connect();
  EXPECT_THAT(switches, IsEmpty());
  EXPECT_EQ(sendVideo(), kOk);
  EXPECT_EQ(sendMessage(), kOk);

  peer.goSilent();
  advance(31s);
  EXPECT_THAT(switches, ElementsAre(1));
  // The path was lost during the silence, but this failed send is what adds the 0.
  EXPECT_EQ(sendMessage(), -kErrNotReady);
  EXPECT_EQ(sendVideo(), -kErrNotReady);

  peer.recover();
  iceSends(introduction());
  EXPECT_EQ(sendVideo(), kOk);
  EXPECT_THAT(switches, ElementsAre(1, 0, 1));
  // The path came into use twice, yet the beginning is signalled once.
  EXPECT_THAT(beginnings, ElementsAre(kPeer));
}

TEST_F(P2PDataPathTest, AThirdUserEndsThePathUntilItIsOpenedAgain) {
  connect();
  listener.users = 2;
  EXPECT_EQ(sendMessage(), -kErrNotReady);
  listener.users = 1;
  // The path stays ended although the user count is back to 1.
  EXPECT_EQ(sendMessage(), -kErrNotReady);

  changeNetwork(kNetworkLan, kNetworkWifi);
  directoryAnswers();
  advance(5s);
  iceSends(introduction());
  EXPECT_EQ(sendMessage(), kOk);
}

TEST_F(P2PDataPathTest, SendsOnlyTheHighStreamAndInTheFormLastReceived) {
  connect();
  // The low stream is accepted with kOk but nothing is sent, so the byte count stays 0.
  EXPECT_EQ(sendVideo(kVideoStreamLow), kOk);
  EXPECT_EQ(controller->txBytes(), 0);

  sendVideo();
  ASSERT_THAT(peer.received<PVideoData3>(), SizeIs(1));
  const PVideoData3 sent = peer.received<PVideoData3>()[0];
  EXPECT_EQ(std::tie(sent.cid, sent.uid, sent.payload), std::tuple(kCid, kUid, "a frame"));
  // Each packet counts as its packed size plus 28. A failed pack would give a size of 0 and fail
  // the comparison.
  EXPECT_EQ(controller->txBytes(), pack_to_string(sent).value_or("").size() + 28);

  sends(peer, fromPeer<PVideoDataHigh>());
  sendVideo();
  sends(peer, fromPeer<PVideoData3>());
  sendVideo();
  // The three sends go out as PVideoData3, PVideoDataHigh and PVideoData3, each following the last
  // form received.
  EXPECT_THAT(peer.received<PVideoDataHigh>(), SizeIs(1));
  EXPECT_THAT(peer.received<PVideoData3>(), SizeIs(2));
}

TEST_F(P2PDataPathTest, DeliversWhatArrivesExceptMessagesFromNobody) {
  connect();
  // Moves the clock on from the time of connecting, so recv_ts can match only if it is taken on
  // arrival.
  advance(123ms);
  auto audio = fromPeer<PAudioData_p2p>();
  audio.extra = 0x01020304;
  audio.server_type = static_cast<uint16_t>(Service::ice);  // the uri alone tells what a packet is
  sends(peer, audio);
  sends(peer, fromPeer<PVendorData>());
  sends(peer, fromPeer<PBroadcastPacket3>());
  // A default packet names no sender, and the counts of one below show that it is dropped.
  sends(peer, PVendorData());
  sends(peer, PBroadcastPacket3());

  ASSERT_THAT(listener.audio, SizeIs(1));
  EXPECT_EQ(listener.audio[0].info, audio.extra);
  EXPECT_THAT(listener.broadcasts, SizeIs(1));
  ASSERT_THAT(listener.vendorMessages, SizeIs(1));
  const broadcast_packet_t& message = listener.vendorMessages[0];
  EXPECT_EQ(std::tie(message.uid, message.link, message.recv_ts, message.payload),
            std::tuple(kPeer, 9, tick_ms(), "from the peer"));
}

}  // namespace
}  // namespace sorvan::test
