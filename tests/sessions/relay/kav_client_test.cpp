// What passes between one session and its relay.
#include "sessions/relay/kav_client.h"

#include "engine/context/version.h"
#include "sessions/packets/kav_qos_data.h"
#include "tests/sessions/relay/relay_fixture.h"

namespace sorvan::test {
namespace {

using standin::Direction;
using testing::Contains;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::Key;
using testing::Not;
using testing::Pair;
using testing::SizeIs;

class RelaySessionTest : public RelayFixture {
 protected:
  ip::sockaddr_t server() { return ip::to_address(relay(0).host(), standin::kRelayPort); }

  std::map<uint32_t, std::string> detailOfALogin() {
    KavClient(call, listener, 0).connect(server(), "ticket", 1);
    settle();
    return relay(0).received<PLoginKav_v5>().back().detail;
  }
};

TEST_F(RelaySessionTest, IntroducesItselfAtTheLogin) {
  call.setSessionId("sid");
  context.engine.setDeviceDescription("device");
  context.setParameters(R"({"rtc.video.enabled":true, "rtc.channel_profile":1})");
  EXPECT_THAT(detailOfALogin(),
              ElementsAre(Pair(1, getSdkVersion()), Pair(2, "LAN"), Pair(3, "device"), Pair(4, "127.0.0.1"),
                          Pair(5, "sid"), Pair(11, "5"), Pair(12, "1"), Pair(13, "5"), Pair(14, kChannel)));
  EXPECT_EQ(logged.count("stream:+A+VH) 1: " + ip::to_string(server())), 1);

  context.engine.setProfile(JsonWrapper(R"({"audioEngine":{"qoapp":true}})"));
  EXPECT_THAT(detailOfALogin(), Contains(Pair(10, R"({"bitrateLimit":540000})")));
  context.setParameters(R"({"rtc.video.bitrate_limit":300})");
  EXPECT_THAT(detailOfALogin(), Contains(Pair(10, R"({"bitrateLimit":300})")));

  context.engine.getNetworkMonitor().updateNetworkInfo({});
  EXPECT_THAT(detailOfALogin(), Not(Contains(Key(testing::AnyOf(2, 4)))));
}

TEST_F(RelaySessionTest, NeedsATicketInACallUnlessRelaysAreConfigured) {
  controller.reset();
  service.directory().goSilent();
  ASSERT_EQ(context.join(), kOk);
  KavClient session(call, listener, 5);
  EXPECT_EQ(session.connect(server(), "", 1), -kErrInvalidArgument);
  context.setParameters(R"({"rtc.kav_list":[")" + relay(0).host() + R"("]})");
  EXPECT_EQ(session.login(), kOk);
  EXPECT_EQ(session.login(), -kErrCanceled);
}

TEST_F(RelaySessionTest, TakesAnyDatagramOfItsServerAsTheLoginsAnswer) {
  relay(0).dropIf<PLoginKavRes_v2>(Direction::toClient, [](const auto&) { return true; });
  join();
  audio_packet_t early;
  controller->sendAudioPacket(early);
  relay(1).send(relay(0).received<PLoginKav_v5>().back().client, fromPeer<PAudioData_v2>());
  settle();
  EXPECT_FALSE(controller->isLoggedIn());
  EXPECT_THAT(listener.audio, IsEmpty());
  EXPECT_THAT(relay(0).received<PAudioData_v2>(), IsEmpty());

  relaySends(fromPeer<PAudioData_v2>());
  EXPECT_THAT(listener.joins, ElementsAre(0));
  EXPECT_THAT(listener.audio, SizeIs(1));
  advance(1s);
  EXPECT_THAT(relay(0).received<PLoginKav_v5>(), SizeIs(1));
}

TEST_F(RelaySessionTest, PingsABusyLinkRarelyAndRepeatsAnUnansweredPing) {
  const auto keepBusy = [&](int seconds) {
    for (int i = 0; i < 2 * seconds; ++i) {
      relaySends(PVideoBitrateRes());
      advance(500ms);
    }
  };
  join();
  keepBusy(5);
  EXPECT_THAT(relay(0).received<PPing1_v3>(), SizeIs(3)) << "at 0, 2400 and 4800 ms";
  EXPECT_EQ(relay(0).received<PPing2_v2>().back().ts, relay(0).sent<PPong1_v3>().back().serverTs);
  EXPECT_EQ(relay(0).received<PPing2_v2>().back().seq, 5);

  relay(0).dropIf<PPong1_v3>(Direction::toClient, [](const auto&) { return true; });
  keepBusy(4);
  EXPECT_THAT(relay(0).received<PPing1_v3>(), SizeIs(7)) << "then at 7200 ms, and every 600 ms";
}

TEST_F(RelaySessionTest, MeasuresTheLossOfBothDirectionsInAnEchoTest) {
  KavQosData latest;
  int speakerReports = 0;
  signals.kavQos.connect(this, [&](int32_t, const KavQosData& data) { latest = data; });
  signals.speakerReport.connect(this, [&](int32_t, const PSpeakerReport&) { ++speakerReports; });
  relay(0).dropIf<PAudioData_v2>(Direction::toServer, [](const auto& audio) { return audio.seq % 5 == 0; });
  relay(0).dropIf<PAudioData_v2>(Direction::toClient, [](const auto& audio) { return audio.seq % 2 == 0; });
  signals.requestKavList.emit();
  settle();

  for (audio_packet_t audio; audio.seq < 200; ++audio.seq) {
    controller->sendAudioPacket(audio);
    settle();
  }
  advance(2s);
  EXPECT_EQ(latest.uplink, 20);
  EXPECT_EQ(latest.downlink, 50) << "what was sent again does not count";
  EXPECT_GT(listener.audio.size(), 80);
  EXPECT_EQ(speakerReports, 1);
}

TEST_F(RelaySessionTest, HandsEachKindOfPacketToTheCall) {
  joinWithVideo();
  advance(10ms);
  relaySends(fromPeer<PAudioData_v2>());
  relaySends(fromPeer<PVideoData3>());
  relaySends(fromPeer<PVideoDataHigh>());
  relaySends(fromPeer<PVideoDataLow>());
  relaySends(fromPeer<PVideoDataMedium>());
  relaySends(fromPeer<PVideoData>());
  relaySends(fromPeer<PVendorData>());
  relaySends(fromPeer<PBroadcastPacket3>());
  relaySends(fromPeer<PBroadcastPacket>());
  relaySends(PBroadcastPacket3());  // from nobody
  relaySends(PBroadcastPacket());

  ASSERT_THAT(listener.audio, SizeIs(1));
  EXPECT_EQ(listener.audio[0].payload, "from the peer");
  EXPECT_EQ(listener.audio[0].link, 0);
  EXPECT_EQ(listener.audio[0].recv_ts, tick_ms());
  EXPECT_THAT(listener.video, SizeIs(5));
  EXPECT_THAT(listener.vendorMessages, SizeIs(1));
  ASSERT_THAT(listener.broadcasts, SizeIs(1));
  EXPECT_THAT(listener.olderBroadcasts, SizeIs(1));
  EXPECT_EQ(listener.broadcastBytesReceived, (33 + 28) + (29 + 28));

  controller->sendBroadcastPacket3(listener.broadcasts[0]);
  controller->sendBroadcastPacket(listener.broadcasts[0].payload);
  controller->sendVendorData(listener.vendorMessages[0]);
  controller->sendVideoPacket(listener.video[0]);
  settle();
  EXPECT_EQ(listener.broadcastBytesSent, listener.broadcastBytesReceived);
  EXPECT_EQ(relay(0).received<PVendorData>().at(0).uid, kUid);
  EXPECT_EQ(relay(0).received<PVideoData3>().at(0).payload, "from the peer");
}

TEST_F(RelaySessionTest, DeliversNothingOfAPacketThatIsCutShort) {
  joinWithVideo();
  const auto sendCut = [&](const packet& message) {
    std::string bytes = pack_to_string(message).value();
    bytes.pop_back();
    --bytes[0];  // the total length
    relaySends(bytes);
  };
  sendCut(fromPeer<PAudioData_v2>());
  sendCut(fromPeer<PVideoData3>());
  sendCut(fromPeer<PVideoRexferRes_v3>());
  sendCut(fromPeer<PVendorData>());
  EXPECT_THAT(listener.audio, IsEmpty());
  EXPECT_THAT(listener.video, IsEmpty());
  EXPECT_THAT(listener.vendorMessages, IsEmpty());
}

TEST_F(RelaySessionTest, AsksForTheAudioThatItMissedAcrossTheWrap) {
  join();
  relaySends(fromPeer<PAudioData_v2>(0xFFFE));
  relaySends(fromPeer<PAudioData_v2>(1));
  const auto requests = relay(0).received<PAudioRexferReq_v2>();
  ASSERT_THAT(requests, SizeIs(1));
  EXPECT_EQ(requests[0].peer, kPeer);
  EXPECT_THAT(requests[0].seqs, ElementsAre(0, 0xFFFF));

  // Audio that was sent again moves the sequence on as well.
  relaySends(fromPeer<PAudioRexferRes_v2>(4));
  ASSERT_THAT(relay(0).received<PAudioRexferReq_v2>(), SizeIs(2));
  EXPECT_THAT(relay(0).received<PAudioRexferReq_v2>()[1].seqs, ElementsAre(2, 3));
}

TEST_F(RelaySessionTest, SendsAgainWhatTheCallHasKept) {
  const auto askFor = [&](auto request) {
    request.seqs = {1, 2, 3};
    relaySends(request);
  };
  for (const uint16_t seq : {1, 3}) {
    listener.sentAudio[seq].seq = listener.sentVideo[seq].seq = seq;
    listener.sentAudio[seq].payload = listener.sentVideo[seq].payload = std::to_string(seq);
  }
  joinWithVideo();
  askFor(PAudioRexferReq_v2());
  askFor(PVideoRexferReq_v3());
  signals.videoEnabled.emit(false);
  askFor(PVideoRexferReq_v3());

  EXPECT_THAT(relay(0).received<PAudioRexferRes_v2>(),
              ElementsAre(Field(&AudioDataBody::payload, "1"), Field(&AudioDataBody::payload, "3")));
  EXPECT_THAT(relay(0).received<PVideoRexferRes_v3>(),
              ElementsAre(Field(&VideoDataBody::seq, 1), Field(&VideoDataBody::seq, 3)));
}

TEST_F(RelaySessionTest, RemindsTheRelayOfItsStreamsUntilUnwantedVideoStops) {
  const auto streams = [](uint32_t flags) { return Field(&PStreamSubscriptionReq::streams, flags); };
  join();
  signals.videoEnabled.emit(true);
  signals.videoEnabled.emit(false);  // too soon to be told
  video_packet_t own;
  controller->sendVideoPacket(own);
  advance(1999ms);
  relaySends(fromPeer<PVideoData3>());
  EXPECT_THAT(relay(0).received<PStreamSubscriptionReq>(), ElementsAre(streams(5)));

  advance(1ms);
  relaySends(fromPeer<PVideoData3>());
  EXPECT_THAT(relay(0).received<PStreamSubscriptionReq>(), ElementsAre(streams(5), streams(1)));
  EXPECT_THAT(listener.video, IsEmpty());
  EXPECT_THAT(relay(0).received<PVideoData3>(), IsEmpty());
}

TEST_F(RelaySessionTest, AsksForTheWantedVideoStreamEveryTwoSecondsWhileAnotherArrives) {
  joinWithVideo();
  listener.wantedStreams[kPeer] = kVideoStreamLow;
  signals.requestVideoStream.emit(kPeer, kVideoStreamLow);
  advance(1999ms);
  relaySends(fromPeer<PVideoData3>());
  advance(1ms);
  relaySends(fromPeer<PVideoDataLow>());
  EXPECT_THAT(relay(0).received<PVideoBitrateReq>(), SizeIs(1));

  relaySends(fromPeer<PVideoData3>());
  const auto requests = relay(0).received<PVideoBitrateReq>();
  ASSERT_THAT(requests, SizeIs(2));
  EXPECT_EQ(requests[1].peer, kPeer);
  EXPECT_EQ(requests[1].stream, kVideoStreamLow);
}

TEST_F(RelaySessionTest, PassesOnOnlyTheKeyFrameRequestsThatAreMeantForIt) {
  joinWithVideo();
  PVideoSwitchStreamReq request;
  request.from = kPeer;
  request.value = kVideoStreamLow;
  for (const uint32_t to : {kUid + 100, kUid}) {
    request.to = to;
    relaySends(request);
  }
  EXPECT_THAT(listener.keyFrameRequests, ElementsAre(Pair(kPeer, kVideoStreamLow)));
}

TEST_F(RelaySessionTest, AppliesATestCommandAsComingFromTheNetwork) {
  join();
  relay(0).sendTestCommand(kUid, R"({"rtc.encryption.master_key":"theirs", "rtc.resend":false})");
  settle();
  EXPECT_FALSE(call.parameters().connection.resend.value());
  EXPECT_EQ(call.parameters().session.masterKey.value(), "");
}

TEST_F(RelaySessionTest, ATestCommandMayMuteTheMicrophoneAndTheCameraButNeverTurnThemOn) {
  constexpr char kOff[] = R"({"rtc.audio.mute_me":true,"rtc.video.mute_me":true,"rtc.video.enabled":false})";
  constexpr char kOn[] = R"({"rtc.audio.mute_me":false,"rtc.video.mute_me":false,"rtc.video.enabled":true})";
  struct Case {
    const char* before;
    const char* command;
    int refused;
  };
  const Case cases[] = {
      {kOff, R"({"rtc.audio.mute_me":false,"rtc.video.mute_me":0,"rtc.video.enabled":true})", 3},
      {kOff, R"({"rtc.channel_profile":1,"che.video.local.capture":true,"che.video.local.send":true})", 3},
      {kOn, kOff, 0},
  };
  join();
  for (const auto& [before, command, refused] : cases) {
    SCOPED_TRACE(command);
    context.setParameters(before);
    logged.clear();
    relay(0).sendTestCommand(kUid, command);
    settle();
    EXPECT_EQ(logged.count(LogLevel::warning, "cannot be set from the network"), refused);
    EXPECT_TRUE(call.parameters().audio.muteMe.value());
    EXPECT_TRUE(call.parameters().video.muteMe.value());
    EXPECT_FALSE(call.parameters().video.enabled.value());
  }
}

}  // namespace
}  // namespace sorvan::test
