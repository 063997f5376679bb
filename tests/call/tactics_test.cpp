// How a call in a free channel adapts: its audio settings, its relay links, and what it says about both.
#include "engine/context/call_signals.h"
#include "media/packets/control_packets.h"
#include "media/packets/endpoint_quality.h"
#include "media/packets/observation_packets.h"
#include "report/schema/report_item_types.h"
#include "sessions/packets/media_packets.h"
#include "sorvan/media/media_keys.h"
#include "tests/call/call_fixture.h"

namespace sorvan::test {
namespace {

using namespace rtc::netob;
using standin::Direction;
using testing::Contains;
using testing::ElementsAre;
using testing::Field;
using testing::FieldsAre;
using testing::IsEmpty;
using testing::Not;

// Each number picks one kind of item from service.report(), and each kind keeps its payload in a
// member of its own: kavsdkNetOb2 for texts, kavsdkNetOb3 for audio, kavsdkNetOb4 for video.
constexpr int32_t kTextReport = 1021;
constexpr int32_t kAudioDetailReport = 1022;
constexpr int32_t kVideoDetailReport = 1023;

// What the user's media library is set to, as "codec frames/interleave delay".
std::string tacticOf(const User& user) {
  const auto value = [&](const char* key) { return user.media().value(key); };
  std::string codec = value(media_key::kAudioCodecName);
  std::erase(codec, '"');
  return codec + ' ' + value(standin::key::kFramesPerPacket) + '/' + value(standin::key::kInterleavesPerPacket) + ' ' +
         value(standin::key::kMinPlayoutDelay);
}

// A payload that does not unpack becomes a default Detail, so the trouble shows in the
// expectations on its counts and users.
template <class Detail>
Detail readDetail(const std::vector<int8_t>& bytes) {
  return unpack<Detail>(std::string(bytes.begin(), bytes.end())).value_or(Detail());
}

// Tests steer Alice's tactic in two ways: by real loss through lossPercent, which the relay's
// filter reads anew for each packet, or by made-up summaries through carolSays, for which no Carol
// has to join.
class TacticsTest : public CallTest {
 protected:
  // The first relay loses that share of Alice's audio on its way to the others, evenly.
  TacticsTest() {
    // The sequence number decides: at 25 the remainders run 0, 25, 50, 75, so every fourth packet
    // goes; at 50 every second does, and at 0 none. A repeated packet has the same number and
    // meets the same fate.
    relay().dropIf<PAudioData_v2>(Direction::toClient, [this](const PAudioData_v2& audio) {
      return audio.uid == kAlice && audio.seq * lossPercent % 100 < lossPercent;
    });
  }

  // Long enough for her link to have been heard from.
  void aliceJoinsAlone() {
    alice.join();
    advance(1s);
  }

  // A control packet from a user who is no engine, and says only what the test wants.
  void tellAlice(const packet& control, uint32_t from = kCarol) {
    // The cid comes from Alice's call, so she must have joined. Each broadcast gets a new number,
    // lest it pass for a repeat, and settle() lets Alice handle it before the caller looks.
    PBroadcastPacket3 broadcast;
    broadcast.cid = alice.call().cid();
    broadcast.uid = from;
    broadcast.seq = ++broadcastSeq;
    broadcast.payload = pack_to_string(control).value_or("");
    relay().sendToUser(kAlice, broadcast);
    settle();
  }

  // Gives Alice's tactic afterwards.
  std::string carolSays(const std::function<void(p_lastmile_ob&)>& fill = [](p_lastmile_ob&) {}) {
    p_lastmile_ob summary;
    summary.uid = kCarol;
    summary.netType = kNetworkWifi;
    fill(summary);
    PNetOb envelope;
    envelope.payload = pack_to_string(summary).value_or("");
    tellAlice(envelope);
    return tacticOf(alice);
  }

  // The audio summaries that go out in one interval.
  std::vector<p_lastmile_ob> summariesOfAnInterval() {
    // Clearing the history first limits the result to the next 2 s. Envelopes that hold something
    // other than a p_lastmile_ob are skipped.
    relay().clearHistory();
    advance(2s);
    std::vector<p_lastmile_ob> summaries;
    for (const PNetOb& envelope : relay().receivedInside<PNetOb>()) {
      if (auto summary = standin::readAs<p_lastmile_ob>(envelope.payload)) summaries.push_back(*summary);
    }
    return summaries;
  }

  std::vector<std::string> reportedTexts() {
    std::vector<std::string> texts;
    for (const auto& item : service.report().items(kTextReport)) texts.push_back(item.kavsdkNetOb2.payload);
    return texts;
  }

  uint32_t lossPercent = 0;
  uint16_t broadcastSeq = 0;
};

TEST_F(TacticsTest, ProtectionRisesWithTheLossAndFallsOneBandAtATime) {
  // Resending and the second link are off, because either could hide the loss from the tactic.
  setForBoth(R"({"rtc.resend": false, "rtc.netob": {"allowDualLink": false}})");
  meet();
  advance(2s);
  EXPECT_EQ(tacticOf(alice), "RUKO 4/2 100");

  lossPercent = 22;
  advance(34s);
  EXPECT_EQ(tacticOf(alice), "RUKO 6/3 100");
  lossPercent = 50;
  advance(50s);
  EXPECT_EQ(tacticOf(alice), "RUKO 8/5 100");
  EXPECT_EQ(tacticOf(bob), "RUKO 4/2 100");
  EXPECT_EQ(relay(1).userCount(), 0);

  lossPercent = 0;
  // The wait ends as soon as the middle band appears, so the next two steps count from there: 6/3
  // still holds after 44 s and has given way by 48 s.
  EXPECT_TRUE(advanceUntil([&] { return tacticOf(alice) == "RUKO 6/3 100"; }, 70s));
  advance(44s);
  EXPECT_EQ(tacticOf(alice), "RUKO 6/3 100");
  advance(4s);
  EXPECT_EQ(tacticOf(alice), "RUKO 4/2 100");
}

TEST_F(TacticsTest, OnlyLostFramesOrAnotherNetworkBreakTheHold) {
  aliceJoinsAlone();
  EXPECT_EQ(carolSays([](auto& it) { it.dQos = kNoLossData; }), "RUKO 4/2 100");
  // During the hold even a dQos of 90 changes nothing, while another network or lost frames take
  // effect at once.
  EXPECT_EQ(carolSays([](auto& it) { it.PkLst = it.dQos = 90; }), "RUKO 4/2 100");
  EXPECT_EQ(carolSays([](auto& it) { it.netType = kNetwork4G; }), "RUKO 4/1 100");
  EXPECT_EQ(carolSays([](auto& it) { it.frameLst = 16; }), "RUKO 6/3 100");

  // By now the hold has run out, so dQos counts again and 31 is enough for 8/5.
  advance(45s);
  EXPECT_EQ(carolSays([](auto& it) { it.dQos = 31; }), "RUKO 8/5 100");
}

TEST_F(TacticsTest, APoorDeviceEasesTheWorkAtBothEnds) {
  meet();
  alice.call().signals().endpointQuality.emit({.systemCpu = kQualityVeryBad});
  EXPECT_THAT(reportedTexts(), Not(Contains("poor quality device")));

  alice.call().signals().endpointQuality.emit({.systemCpu = kQualityBad});
  EXPECT_EQ(tacticOf(alice), "ZEMA 6/2 400");
  advance(2s);
  EXPECT_EQ(tacticOf(bob), "ZEMA 6/2 400");
  EXPECT_THAT(reportedTexts(), Contains("poor quality device"));
  EXPECT_THAT(reportedTexts(), Contains("peer device for uid11"));
}

TEST_F(TacticsTest, AWebPeerKeepsTheCallOnItsCodecWhateverTheLoss) {
  aliceJoinsAlone();
  PUnsupportedAudioCodec request;
  request.codecs = {'x'};
  tellAlice(request);

  // The request came from Carol, tellAlice's default sender, which is why the report names 33. Her
  // later frame loss of 90 would otherwise have raised the protection.
  EXPECT_EQ(tacticOf(alice), "OPUS 1/0 100");
  EXPECT_EQ(carolSays([](auto& it) { it.frameLst = 90; }), "OPUS 1/0 100");
  EXPECT_THAT(reportedTexts(), Contains("join WebUser: 33"));
}

TEST_F(TacticsTest, TheConfigurationReplacesTheTablesFromTheNextCallOn) {
  aliceJoinsAlone();
  // The spellings goodDaulLink and badDUalLink must stay, since good:5 and poor:60 in the report
  // come from them. The row fits because Alice's own network is NULL there and Carol's summaries
  // say Wi-Fi.
  alice.set("rtc.netob", R"({"version": "ours", "goodDaulLink": 5, "badDUalLink": 60, "dravel": [
      {"verdon": "default", "version": "default", "local_net_type": "NULL", "peer_net_type": "WIFI", "codec": "SILK",
       "lost_3rd_max": 99, "frame_count": 3, "frame_interleave": 1, "min_jitter": 250}]})");
  EXPECT_EQ(carolSays(), "RUKO 4/2 100");

  alice.leave();
  aliceJoinsAlone();
  EXPECT_EQ(carolSays(), "SILK 3/1 250");
  EXPECT_THAT(reportedTexts(), Contains("version:ours dualLinkd:1 good:5 poor:60 chanMode:0 fps:15 resolution:640X360 "
                                        "videoMaxBitRate:400 localDevice:0 peerDevice:0 localNetType:NULL"));
}

TEST_F(TacticsTest, ALossyLinkOpensASecondOneWhichThenClosesIt) {
  meet();
  lossPercent = 50;
  // Bob, who suffers the loss, is the one to move. He joins the second relay while still on the
  // first and leaves the first only later, so the links overlap.
  ASSERT_TRUE(advanceUntil([&] { return relay(1).hasUser(kBob); }, 10s));
  EXPECT_TRUE(relay(0).hasUser(kBob));

  ASSERT_TRUE(advanceUntil([&] { return !relay(0).hasUser(kBob); }, 20s));
  // The first relay still drops half of Alice's audio, so only the second link can deliver it
  // whole.
  EXPECT_EQ(flow(alice, bob, 10s).audio, intact(10 * kAudioRate));
  EXPECT_FALSE(relay(0).hasUser(kBob));
  EXPECT_FALSE(relay(1).hasUser(kAlice));
  EXPECT_THAT(reportedTexts(), Contains("open audio dual stream").Times(1));
  EXPECT_THAT(reportedTexts(), Contains("close audio link for id:0").Times(1));
}

TEST_F(TacticsTest, AVideoCallHasItsOwnRulesAndKeepsToOneLink) {
  meetWithVideo();
  advance(2s);
  EXPECT_EQ(tacticOf(alice), "RUKO 4/2 300");

  lossPercent = 50;
  // This is longer than the 10 s within which the audio call above gets its second link.
  advance(15s);
  EXPECT_THAT(relay(1).received<PLoginKav_v5>(), IsEmpty());
}

TEST_F(TacticsTest, TheApplicationHearsTheWorseDirection) {
  // Alice's audio loses every seventh packet on its way up and, at 25 percent, every fourth on its
  // way down. Bob faces both, 10 of every 28 numbers; Alice has only the first against her, and
  // Carol, alone in another channel, neither.
  relay().dropIf<PAudioData_v2>(Direction::toServer,
                                [](const PAudioData_v2& audio) { return audio.uid == kAlice && audio.seq % 7 == 0; });
  User carol{kCarol, options()};
  carol.join("elsewhere");
  meet();
  lossPercent = 25;
  advance(42s);  // for a full window of samples

  const auto quality = [](User& user) { return user.events().last(Event::rtcStats).stats.networkQuality; };
  EXPECT_EQ(quality(carol), kQualityExcellent);
  EXPECT_EQ(quality(alice), kQualityGood);
  EXPECT_EQ(quality(bob), kQualityPoor);
}

TEST_F(TacticsTest, TheReportsCountWhatTravelsAndKeepListingThoseWhoLeft) {
  meetWithVideo();
  advance(4s);
  bob.leave();
  // Once Bob has left, the last item is Alice's. back() needs an item to be there, which the 4 s
  // before see to.
  const auto latest = [&](int32_t uri) { return service.report().items(uri).back(); };
  const auto audio = [&] { return readDetail<p_lastmile_audio_stat>(latest(kAudioDetailReport).kavsdkNetOb3.payload); };
  const auto video = [&] { return readDetail<p_lastmile_video_stat>(latest(kVideoDetailReport).kavsdkNetOb4.payload); };

  advance(2s);
  // This report still covers time in which Bob was sending, and its audio count shows that it
  // spans 2 s.
  EXPECT_EQ(audio().sPkCount, 2 * kAudioRate);
  EXPECT_THAT(audio().users, ElementsAre(Field(&UserAudio::uid, kBob)));
  EXPECT_GT(video().sent.sendPk, 0);
  ASSERT_THAT(video().users, ElementsAre(Field(&UserVideo::uid, kBob)));
  EXPECT_GT(video().users[0].complete, 0);

  advance(2s);
  // Bob stays listed with his seven counts at 0. FieldsAre wants one matcher per field, so a field
  // added to UserAudio needs one here too.
  EXPECT_THAT(audio().users, ElementsAre(FieldsAre(kBob, 0, 0, 0, 0, 0, 0, 0)));
  ASSERT_THAT(video().users, ElementsAre(Field(&UserVideo::uid, kBob)));
  EXPECT_EQ(video().users[0].packets, 0);
}

TEST_F(TacticsTest, TheSummaryCountsOnlyTheAudioThatThePeersLetThrough) {
  aliceJoinsAlone();
  alice.call().callManager()->setKavCount(2);
  ASSERT_TRUE(advanceUntil([&] { return relay(1).hasUser(kAlice); }, 5s));
  uint16_t seq = 0;
  const auto carolSpeaksVia = [&](const std::vector<size_t>& relays) {
    PAudioData_v2 audio;
    audio.cid = alice.call().cid();
    audio.uid = kCarol;
    // All copies of a packet share one number, which makes them duplicates; each row takes a new
    // one, so it is not mistaken for a repeat of the row before.
    audio.seq = ++seq;
    audio.payload = "voice";
    for (const size_t index : relays) relay(index).sendToUser(kAlice, audio);
    settle();
  };

  // Each row is one packet of Carol's, sent through those relays.
  const std::tuple<const char*, bool, std::vector<size_t>, uint32_t> cases[] = {
      {"a duplicate", false, {0, 0}, 1},
      {"a copy on the second link", false, {0, 1}, 1},
      {"from a user muted here", true, {0}, 0},
  };
  for (const auto& [name, isMuted, relays, received] : cases) {
    // The mute is not lifted again, so its row has to come last.
    if (isMuted) alice.set(R"({"rtc.audio.mute_peer": {"uid": 33, "mute": true}})");
    carolSpeaksVia(relays);
    EXPECT_THAT(summariesOfAnInterval(), ElementsAre(Field(&p_lastmile_ob::rPkCount, received))) << name;
  }
}

TEST_F(TacticsTest, SummariesAreRepeatedForALossyPeerAndStopInACrowd) {
  aliceJoinsAlone();
  // The copies grow with the loss that Carol reports, two at 1 and three at 29, and drop back to
  // one at 30.
  for (const auto& [loss, copies] : {std::pair{kNoLossData, 1}, {1, 2}, {29, 3}, {30, 1}}) {
    carolSays([loss = loss](auto& it) { it.dQos = loss; });
    EXPECT_EQ(summariesOfAnInterval().size(), copies) << loss;
  }

  // Uids 1 to 3, on top of Carol, still leave Alice her summary; uid 4 ends it.
  for (const uint32_t uid : {1, 2, 3}) tellAlice(PUnmuteAudio(), uid);
  EXPECT_THAT(summariesOfAnInterval(), ElementsAre(Field(&p_lastmile_ob::uid, kAlice)));
  tellAlice(PUnmuteAudio(), 4);
  EXPECT_THAT(summariesOfAnInterval(), IsEmpty());
}

}  // namespace
}  // namespace sorvan::test
