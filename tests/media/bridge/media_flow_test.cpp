#include <algorithm>
#include <stdexcept>

#include "commons/queue/perf_counter.h"
#include "media/packets/control_packets.h"
#include "tests/media/bridge/bridge_fixture.h"

namespace sorvan::test {
namespace {

using standin::MediaKind;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;

class MediaFlowTest : public BridgeFixture {
 protected:
  int sendAudio(uint16_t sequence = 0) { return library->transport()->sendAudio("abc", 3, 9, true, 1234, sequence); }

  int sendVideo(uint8_t stream = kVideoStreamHigh) {
    return library->videoListener()->sendVideo({.data = "abc", .length = 3, .stream = stream});
  }

  bool sentAnythingInTheClear() const {
    const auto isClear = [](const auto& packet) { return packet.payload.starts_with(standin::kPayloadMarker); };
    return std::ranges::any_of(sink.audio, isClear) || std::ranges::any_of(sink.video, isClear);
  }

  // Asks for at least one verified packet of each kind, because a count of no corrupt packets
  // would also hold if nothing had arrived.
  void expectAllVerified() const {
    for (const MediaKind kind : {MediaKind::audio, MediaKind::video}) {
      EXPECT_GT(library->counts(kind).verified, 0);
      EXPECT_EQ(library->counts(kind).corrupt, 0);
    }
  }

  std::shared_ptr<InvertingStage> stage = std::make_shared<InvertingStage>();
};

TEST_F(MediaFlowTest, WhatTheLibraryMakesSurvivesTheWayOutAndBack) {
  loadWithVideo();
  sink.echoTo = &bridge();
  beginCall();
  advance(2s);

  // The library makes an audio packet every 20 ms, so 2 s give 100.
  EXPECT_EQ(library->counts(MediaKind::audio).verified, 100);
  EXPECT_EQ(library->counts(MediaKind::video).verified, sink.video.size());
  EXPECT_NEAR(sink.video.back().info, 30, 1);
  expectAllVerified();

  ASSERT_FALSE(sink.rtcp.empty());
  const auto rtcp = unpack<PVideoRtcp>(sink.rtcp[0]);
  ASSERT_TRUE(rtcp);
  EXPECT_EQ(rtcp->target, kPeer);
  // The echo does not return RTCP, so the test unpacks one packet and delivers it itself, which
  // accounts for the single verified one below.
  bridge().deliverRtcp(kPeer, rtcp->rtcp);
  EXPECT_EQ(library->counts(MediaKind::rtcp).verified, 1);
}

TEST_F(MediaFlowTest, EveryFieldOfAVideoPacketKeepsItsPlace) {
  loadWithVideo();
  library->keepDeliveries();
  beginCall();
  library->videoListener()->sendVideo({"abc", 3, 0xAB123456, 5, 4, 7, 2, kVideoStreamLow, 0x13, 6});
  settle();

  video_packet_t packet = sink.video.at(0);
  // Only the low 24 bits of the info go out: 0xAB123456 becomes 0x123456. The time is that of the
  // sending, which settling does not move.
  EXPECT_THAT(std::tie(packet.payload, packet.ts, packet.info, packet.mark1, packet.mark2, packet.codec, packet.kind,
                       packet.stream, packet.flags, packet.ext),
              FieldsAre("abc", tick_ms(), 0x123456, 5, 4, 7, 2, kVideoStreamLow, 0x13, 6));
  EXPECT_EQ(bridge().filter(packet), kPassPacket);
  // On the way in the flags lose one bit, 0x13 becoming 0x11, and the last field arrives as 0
  // instead of 6.
  EXPECT_THAT(library->deliveries().at(0).video, FieldsAre(nullptr, 3, 0x123456, 5, 4, 7, 2, kVideoStreamLow, 0x11, 0));
}

TEST_F(MediaFlowTest, AnOlderSendersVideoSwitchesTheCodecOnce) {
  loadWithVideo();
  // Loading makes library calls of its own, which would hide the one that is expected here.
  library->clearCalls();
  video_packet_t packet;
  packet.codec = 3;
  packet.ext = 1;
  bridge().filter(packet);
  EXPECT_THAT(libraryCalls(), IsEmpty());

  // Codec 3 leads to a setCodec call only when ext is 0, and the second such packet does not
  // repeat it.
  packet.ext = 0;
  bridge().filter(packet);
  bridge().filter(packet);
  EXPECT_THAT(libraryCalls(), ElementsAre("setCodec(6)"));
}

TEST_F(MediaFlowTest, VideoSequencesRunOnThroughARestartAndBeginAgainWithTheNextCall) {
  loadWithVideo();
  beginCall();
  sendVideo();
  sendVideo(kVideoStreamLow);
  sendVideo();
  settle();
  // Turning video off and on restarts it in mid-call. The settling before it lets the first three
  // packets out.
  signals().videoEnabled.emit(false);
  signals().videoEnabled.emit(true);
  sendVideo();
  sendVideo(kVideoStreamLow);
  sendVideo(kVideoStreamMedium);
  settle();
  endCall();
  beginCall();
  sendVideo();
  settle();

  std::vector<uint16_t> sequences;
  for (const video_packet_t& packet : sink.video) sequences.push_back(packet.seq);
  // Each stream counts for itself: high 0, low 0, high 1, then after the restart high 2, low 1 and
  // medium 0, and in the next call high 0 again.
  EXPECT_THAT(sequences, ElementsAre(0, 0, 1, 2, 1, 0, 0));
}

TEST_F(MediaFlowTest, NothingIsSentWithoutALinkAndNothingOfOneCallInTheNext) {
  loadWithVideo();
  beginCall();
  call().setConnected(false);
  EXPECT_EQ(sendAudio(), -kErrNotReady);
  EXPECT_EQ(sendVideo(), -kErrNotReady);
  EXPECT_EQ(library->videoListener()->sendRtcp(0, "abc", 3), -kErrNotReady);

  call().setConnected(true);
  EXPECT_EQ(sendAudio(), kOk);
  EXPECT_EQ(sendVideo(), kOk);
  // Sending RTCP answers with the length taken, here 3, where audio and video answer with kOk.
  EXPECT_EQ(library->videoListener()->sendRtcp(0, "abc", 3), 3);
  // Nothing has settled since the three sends, so their packets are still waiting when the call is
  // detached. They must not come out in the call attached next.
  bridge().detachCall();
  EXPECT_EQ(sendAudio(), -kErrNotReady);
  bridge().attachCall(sink, stage);
  settle();
  EXPECT_EQ(sink.audio.size() + sink.video.size() + sink.rtcp.size(), 0);
}

TEST_F(MediaFlowTest, ABusyWorkerLosesTheOldestPackets) {
  load();
  beginCall();
  // No settling between the sends, so the queue fills. Of sequences 0 to 1499 about the last 1000
  // remain, and the final one is among them.
  for (uint16_t sequence = 0; sequence < 1500; ++sequence) sendAudio(sequence);
  perf_counter_data waiting;
  signals().collectQueueStats.emit(waiting);
  settle();

  EXPECT_NEAR(waiting.queued, 1000, 1);
  EXPECT_EQ(sink.audio.size(), waiting.queued);
  EXPECT_EQ(sink.audio.back().seq, 1499);
}

TEST_F(MediaFlowTest, ReceivedMediaPassesTheStageAlsoWhileNoPacketThreadRuns) {
  setParameters(R"({"rtc.encryption.master_key":"secret"})");
  loadWithVideo();
  beginCall(stage);
  advance(200ms);
  endCall();
  EXPECT_FALSE(sentAnythingInTheClear());

  bridge().attachCall(sink, stage);
  // A captured packet is the sender's own. It needs a peer's uid to be taken as received, and its
  // second pass through the stage undoes the first.
  sink.audio.at(0).uid = sink.video.at(0).uid = kPeer;
  bridge().filter(sink.audio[0]);  // before the call has started
  EXPECT_EQ(library->counts(MediaKind::audio).verified, 1);
  beginCall(stage);
  // Stops the video thread while the call goes on. The packet below is judged without settling, so
  // it must be delivered before filter returns.
  signals().videoEnabled.emit(false);
  bridge().filter(sink.video[0]);
  expectAllVerified();
}

TEST_F(MediaFlowTest, AStageThatRefusesOrThrowsStopsAPacketInEitherDirection) {
  load();
  beginCall(stage);
  // The plus signs turn both lambdas into plain function pointers, giving the list one element
  // type.
  for (const auto& passes : {+[] { return false; }, +[]() -> bool { throw std::runtime_error("no"); }}) {
    stage->passes = passes;
    // The sender hears kOk although the stage will stop the packet, and filter below answers
    // kPassPacket too. The refusal shows only in the empty sink and the received count.
    EXPECT_EQ(sendAudio(), kOk);
    audio_packet_t packet;
    packet.payload = "abc";
    EXPECT_EQ(bridge().filter(packet), kPassPacket);
  }
  settle();
  EXPECT_THAT(sink.audio, IsEmpty());
  EXPECT_EQ(library->counts(MediaKind::audio).received, 0);
}

TEST_F(MediaFlowTest, CallsComeAndGoUnderTheLibrarysOwnThreadsAndBothPacketThreads) {
  mediaLibrary().reset();
  setParameters(R"({"rtc.encryption.master_key":"secret","rtc.video.profile":44})");
  for (int round = 0; round < 6; ++round) {
    loadWithVideo();
    sink.echoTo = &bridge();
    beginCall(std::make_shared<InvertingStage>());
    ASSERT_TRUE(runUntil([&] {
      return library->counts(MediaKind::audio).received > 1 && library->counts(MediaKind::video).received > 1;
    }));
    perf_counter_data threads;
    signals().collectTaskStats.emit(threads);
    EXPECT_GE(threads.processed, 4);

    // Rounds 0, 2 and 4 end the call first, while rounds 1, 3 and 5 unload the library in the
    // middle of it.
    if (round % 2 == 0) endCall();
    unload();
    expectAllVerified();
  }
  EXPECT_FALSE(sentAnythingInTheClear());
}

}  // namespace
}  // namespace sorvan::test
