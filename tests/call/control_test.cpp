// The control packets that users exchange, and the billing that the relay gets.
#include "commons/time/clock.h"
#include "media/packets/control_packets.h"
#include "media/packets/video_billing.h"
#include "tests/call/call_fixture.h"

namespace sorvan::test {
namespace {

using standin::MediaKind;
using testing::ElementsAre;

// Alice is alone with users whose part the test plays.
class ControlTest : public CallTest {
 protected:
  // Sends raw bytes as the payload, so that a test can also pass on something that is no valid
  // packet. Each message takes the next sequence number, so that two with the same content are not
  // taken for copies of one.
  void broadcast(const std::string& payload, uint32_t from = kCarol) {
    PBroadcastPacket3 message;
    message.uid = from;
    message.seq = nextSeq_++;
    message.payload = payload;
    tellAlice(message);
  }

  void broadcast(const packet& control, uint32_t from = kCarol) { broadcast(pack_to_string(control).value(), from); }

  // The older form of broadcast, here always from Carol and without a sequence number being set.
  void broadcastAsAnOlderUser(const packet& control) {
    PBroadcastPacket message;
    message.uid = kCarol;
    message.payload = pack_to_string(control).value();
    tellAlice(message);
  }

  // When such a packet reached the relay in the older form of broadcast, in ms since the test began.
  template <class Control>
  std::vector<uint64_t> legacySends() {
    // Payloads that do not read as `Control` are skipped, so the list holds the send times of that
    // one kind, in order of arrival.
    std::vector<uint64_t> times;
    for (const auto& seen : relay().received<PBroadcastPacket>()) {
      if (standin::readAs<Control>(seen.payload)) times.push_back(seen.tick - start_);
    }
    return times;
  }

  static PVideoRtcp rtcpFor(uint32_t target) {
    PVideoRtcp message;
    message.target = target;
    // This is not real RTCP. The media library counts it as corrupt, and that is how the tests
    // recognise that it got there.
    message.rtcp = "feedback";
    return message;
  }

 private:
  void tellAlice(const packet& message) {
    relay().sendToUser(kAlice, message);
    // Alice has dealt with the message by the time this returns, so a test can check the outcome
    // without advancing the clock.
    settle();
  }

  // Read once the base class is complete, so the test loop already exists and every send time is
  // counted from the beginning of the test.
  const uint64_t start_ = tick_ms();
  uint16_t nextSeq_ = 0;
};

TEST_F(ControlTest, OlderUsersHearOfAMuteThreeTimesUnlessAnotherChangeOvertakesIt) {
  alice.join();
  alice.set(R"({"rtc.audio.mute_me": true, "rtc.video.mute_me": true})");
  advance(1s);
  alice.set("rtc.audio.mute_me", "false");
  advance(10s);
  alice.leave();

  // A change is sent at once and then twice more at intervals of 2 s. The mute of the audio goes
  // out at 0, but its repeat at 2000 is overtaken by the unmute at 1000, which then has its own
  // three sends. The video mute is not overtaken and completes all of them.
  EXPECT_THAT(legacySends<PMuteAudio>(), ElementsAre(0));
  EXPECT_THAT(legacySends<PUnmuteAudio>(), ElementsAre(1000, 3000, 5000));
  EXPECT_THAT(legacySends<PMuteVideo>(), ElementsAre(0, 2000, 4000));
  EXPECT_THAT(legacySends<PQuit>(), ElementsAre(11000));
}

TEST_F(ControlTest, AnOlderUsersMutesAndQuitAreUnderstood) {
  alice.join();
  // Makes Carol known to Alice first. The events of her arrival are then cleared, so the list
  // below holds the five controls alone.
  broadcast(PNetOb());
  alice.events().clear();

  broadcastAsAnOlderUser(PMuteAudio());
  broadcastAsAnOlderUser(PMuteVideo());
  broadcastAsAnOlderUser(PUnmuteAudio());
  broadcastAsAnOlderUser(PUnmuteVideo());
  broadcastAsAnOlderUser(PQuit());

  EXPECT_EQ(alice.events().take(), (Events{{Event::userMuteAudio, {kCarol, true}},
                                           {Event::userMuteVideo, {kCarol, true}},
                                           {Event::userMuteAudio, {kCarol, false}},
                                           {Event::userMuteVideo, {kCarol, false}},
                                           {Event::userOffline, {kCarol, kOfflineQuit}}}));
}

TEST_F(ControlTest, StateIsSharedOnlyByOrdinaryUsersOfSmallFreeChannels) {
  // Each case gives the parameters, the number of other users, and how many state and mute packets
  // are expected in 3 s. The first two cases lie on either side of the limit: 20 others still get
  // both kinds, 21 get neither. Without compatible mode the state is still sent, but not the
  // separate mute.
  const struct {
    const char* parameters;
    uint32_t others;
    size_t states;
    size_t mutes;
  } cases[] = {
      {"{}", 20, 2, 2},
      {"{}", 21, 0, 0},
      {R"({"rtc.compatible_mode": false})", 1, 2, 0},
      {R"({"rtc.client_type": 3})", 1, 0, 0},
      {R"({"rtc.channel_profile": 1})", 1, 0, 0},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(testing::Message() << each.parameters << " among " << each.others);
    // A new user for each case, so that no parameter carries over from the one before.
    User user{kAlice, options()};
    user.set(each.parameters);
    user.join();
    // The others are nothing but uids from 100 upwards, each announced by a single broadcast. The
    // history is cleared after them, so only what follows the mute is counted.
    for (uint32_t i = 0; i < each.others; ++i) broadcast(PNetOb(), 100 + i);
    relay().clearHistory();

    user.set("rtc.audio.mute_me", "true");
    advance(3s);
    EXPECT_EQ(relay().receivedInside<PPeerState>().size(), each.states);
    EXPECT_EQ(relay().receivedInside<PMuteAudio>().size(), each.mutes);
  }
}

TEST_F(ControlTest, RtcpIsTakenWhenMeantForUsAndAnsweredInTheFormThatAnOlderUserReads) {
  meetWithVideo();
  // Only the increase is compared, so whatever was counted while meeting does not matter.
  const uint32_t corruptBefore = alice.media().counts(MediaKind::rtcp).corrupt;

  broadcast(rtcpFor(kAlice));
  broadcast(rtcpFor(PVideoRtcp::kEveryone));
  broadcastAsAnOlderUser(rtcpFor(kBob));
  advance(2s);
  // Three were sent, but the one meant for Bob is left alone. It also came in the older form, and
  // the check below shows that this does not make Alice answer in that form.
  EXPECT_EQ(alice.media().counts(MediaKind::rtcp).corrupt - corruptBefore, 2);
  EXPECT_THAT(legacySends<PVideoRtcp>(), ElementsAre());

  // Now the older form is addressed to Alice herself, and from here on her own feedback goes out
  // in it too.
  broadcastAsAnOlderUser(rtcpFor(kAlice));
  advance(2s);
  EXPECT_THAT(legacySends<PVideoRtcp>(), testing::Not(testing::IsEmpty()));
}

TEST_F(ControlTest, ACodecFallbackSwitchesTheCodecAndSpreadsToTheOtherUsers) {
  setForBoth(R"({"rtc.video.codec": "h264"})");
  meetWithVideo();
  std::vector<uint32_t> causes;
  sigslot::has_slots listener;
  alice.call().signals().codecFallback.connect(&listener, [&](uint32_t uid) { causes.push_back(uid); });

  PUnsupportedAudioCodec audio;
  broadcast(audio);
  // A packet that names no codec must not cause a fallback.
  EXPECT_FALSE(alice.call().codecFallback());

  // Each id selects the codec beside it; `x` and `S` both lead to OPUS. The media library holds
  // the name as JSON text, hence the quotes in the expected value.
  for (const auto& [id, codec] : {std::pair('T', "HELP"), {'U', "RUKO"}, {'x', "OPUS"}, {'S', "OPUS"}}) {
    audio.codecs = {static_cast<uint8_t>(id)};
    broadcast(audio);
    EXPECT_EQ(alice.media().value("che.audio.codec.name"), '"' + std::string(codec) + '"');
  }

  // Bob learns of it from her state.
  advance(3s);
  EXPECT_EQ(bob.media().value(standin::key::kVideoCodec), "0");
  EXPECT_EQ(alice.media().value(standin::key::kVideoCodec), "1");

  PUnsupportedVideoCodec video;
  video.codecs = {PUnsupportedVideoCodec::kBaseCodec};
  broadcast(video);
  // Until now only Bob had left the codec set at the start. Alice changes hers when she is told
  // that a user cannot handle it.
  EXPECT_EQ(alice.media().value(standin::key::kVideoCodec), "0");
  // Six packets came from Carol, five of them naming a codec, but the fallback is signalled once.
  EXPECT_THAT(causes, ElementsAre(kCarol));
}

TEST_F(ControlTest, NothingOfATruncatedControlPacketIsActedOn) {
  alice.enableVideo();
  alice.join();
  broadcast(PNetOb());
  alice.events().clear();

  PPeerState state;
  // Both flags would have a visible effect if they were read: one as a mute event, the other as a
  // codec fallback.
  state.state = PPeerState::kAudioMuted | PPeerState::kCodecFallback;
  PAudioData_v2 audio;
  audio.uid = kCarol;
  audio.payload = "sound";
  const PVideoRtcp rtcp = rtcpFor(kAlice);
  for (const packet* control : std::initializer_list<const packet*>{&state, &audio, &rtcp}) {
    std::string bytes = pack_to_string(*control).value();
    // Each length is tried twice, down to a single byte. The first byte is still the one set for
    // the previous length, so it claims one byte more than there is; then it is set to match.
    // After 11 bytes marked 11, for example, come 10 marked 11 and 10 marked 10.
    while (bytes.size() > 1) {
      bytes.pop_back();
      broadcast(bytes);
      bytes[0] = static_cast<char>(bytes.size());  // as if it had been made that short
      broadcast(bytes);
    }
  }

  EXPECT_EQ(alice.events().take(), Events{});
  EXPECT_FALSE(alice.call().codecFallback());
  // Checked by what was received, not by what was verified: the library must not have been handed
  // even a damaged piece.
  EXPECT_EQ(alice.audio().received, 0);
  EXPECT_EQ(alice.media().counts(MediaKind::rtcp).received, 0);
}

TEST_F(ControlTest, VideoIsBilledAtTheFirstHeartbeatAndThenAtEveryFourth) {
  const auto billings = [this] {
    auto all = relay().receivedInside<PVideoBilling_v2>();
    // Bob bills through the same relay, so his packets are removed and the counts are Alice's
    // alone.
    std::erase_if(all, [](const PVideoBilling_v2& billing) { return billing.uid != kAlice; });
    return all;
  };
  meetWithVideo();
  alice.set("rtc.video.mute_me", "true");

  // The first bill was sent early in the call. Nothing may be added for these 13 s, and the next
  // second brings the second bill, so the expectation pins the moment as well as the number.
  advance(13s);
  ASSERT_EQ(billings().size(), 1);
  advance(1s);
  ASSERT_EQ(billings().size(), 2);
  const PVideoBilling_v2 billing = billings().back();
  EXPECT_EQ(billing.cid, standin::Directory::cidOf(kChannel));
  EXPECT_EQ(billing.profile, 30);
  EXPECT_EQ(billing.flags, PVideoBilling_v2::kLocalVideoMuted);
  // The assertion stops the test before `peers[0]` would be read from an empty list.
  ASSERT_EQ(billing.peers.size(), 1);
  EXPECT_EQ(billing.peers[0].uid, kBob);
  EXPECT_EQ(billing.peers[0].width, 640);

  // Without video no bill is sent. Once it is on again a bill comes within 3 s, as at the start of
  // a call, and does not wait for a fourth heartbeat.
  alice.enableVideo(false);
  advance(3s);
  EXPECT_EQ(billings().size(), 2);
  alice.enableVideo();
  advance(3s);
  EXPECT_EQ(billings().size(), 3);
}

}  // namespace
}  // namespace sorvan::test
