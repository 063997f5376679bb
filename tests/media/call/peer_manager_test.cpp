#include "media/call/peer_manager.h"

#include <gmock/gmock.h>

#include "commons/util/format.h"
#include "media/call/packet_encryption.h"
#include "media/packets/audio_report.h"
#include "media/packets/control_packets.h"
#include "media/packets/filter_chain.h"
#include "media/packets/video_billing.h"
#include "tests/support/test_context.h"

namespace sorvan::test {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::Gt;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Le;
using testing::Pair;
using testing::SizeIs;

constexpr uint32_t kUser = 7;
constexpr uint32_t kOther = 8;

// A call without servers, with the test in the place of its links.
struct PeerManagerTest : testing::Test, TestContext {
  // Connects before any call is joined, so that the first user to come is already heard.
  PeerManagerTest() {
    CallSignals& signals = startService().signals();
    note(signals.userJoined, "joined");
    note(signals.userOffline, "offline");
    note(signals.userMuteAudio, "muteAudio");
    note(signals.userMuteVideo, "muteVideo");
    note(signals.userEnableVideo, "enableVideo");
    signals.videoReceiveStat.connect(
        &listener, [this](uint32_t, const simple_receive_stat_data& data) { videoWindows.push_back(data); });
  }

  // Writes each signal down as its name, the uid and the value, such as "joined 7 150".
  void note(auto& signal, const char* name) {
    signal.connect(&listener,
                   [this, name](uint32_t uid, int value) { heard.push_back(format("%s %u %d", name, uid, value)); });
  }

  // Empties the list, so each expectation covers only what was heard since the last taking.
  std::vector<std::string> takeHeard() { return std::exchange(heard, {}); }

  // Sets the parameters before joining, then reports the link as connected and joined, which no
  // server does here.
  void start(const std::string& parameters = "{}") {
    setParameters(parameters);
    ASSERT_EQ(join(), kOk);
    call().setConnected(true);
    call().signals().linkJoined.emit(0);
  }

  // To be used only during a call, as the manager is null after leave.
  PeerManager& peers() { return *call().peerManager(); }

  static media_packet_t arriving(uint32_t uid, uint16_t seq) {
    return {.uid = uid, .seq = seq, .ts = tick_ms(), .recv_ts = tick_ms(), .payload = "media"};
  }

  template <class Filter>
  bool passes(auto packet) {
    // A new chain for each packet, so what is remembered about duplicates lies in the manager and
    // not in the chain.
    FilterChain<Filter> chain;
    chain.add(peers(), 1);
    return chain.run(packet) == kPassPacket;
  }

  bool audio(uint32_t uid, uint16_t seq) { return passes<AudioPacketFilter>(audio_packet_t{arriving(uid, seq)}); }
  bool control(uint32_t uid, uint16_t seq) {
    return passes<BroadcastPacketFilter>(broadcast_packet_t{arriving(uid, seq)});
  }
  // The same type of packet as control, but run through another filter, with duplicates of its
  // own.
  bool message(uint32_t uid, uint16_t seq) {
    return passes<VendorPacketFilter>(broadcast_packet_t{arriving(uid, seq)});
  }
  bool video(uint32_t uid, uint16_t seq, uint8_t stream = kVideoStreamHigh, uint8_t flags = 0) {
    video_packet_t packet{arriving(uid, seq)};
    packet.stream = stream;
    packet.flags = flags;
    return passes<VideoPacketFilter>(packet);
  }
  // What the user sends again because it was asked for.
  bool videoAnswer(uint32_t uid, uint16_t seq, uint8_t stream = kVideoStreamHigh) {
    video_packet_t packet{arriving(uid, seq)};
    packet.stream = stream;
    packet.retransmitted = video_packet_t::kRetransmitted;
    return passes<VideoPacketFilter>(packet);
  }

  // From now on, until the call ends.
  void recordVideoRequests() {
    askedVideo.clear();
    peers().setRetransmissionRequester(
        [this](uint32_t, auto seqs) { askedVideo.insert(askedVideo.end(), seqs.begin(), seqs.end()); });
  }

  // The first sequence of each window that the video statistics judge, less where the window before it ended: 0 where
  // none was skipped or judged twice.
  static std::vector<int> breaksBetween(const std::vector<simple_receive_stat_data>& windows) {
    std::vector<int> breaks;
    for (size_t i = 1; i < windows.size(); ++i) {
      const AudioReportStat& before = windows[i - 1].window;
      // The 16-bit difference takes care of the wrap: after a window of 10 from 65530, one that
      // begins at 4 gives 0. Fewer than two windows give no breaks at all, so callers also check
      // how many windows there were.
      breaks.push_back(static_cast<int16_t>(windows[i].window.begin - (before.begin + before.expected)));
    }
    return breaks;
  }

  std::vector<std::string> heard;
  std::vector<simple_receive_stat_data> videoWindows;
  std::vector<uint16_t> askedVideo;  // of any user
  sigslot::has_slots listener;
};

TEST_F(PeerManagerTest, AUserJoinsOnceAndEachChainDropsItsOwnDuplicates) {
  start(R"({"rtc.transport_vendor_message":true})");
  const auto sendAll = [this](uint32_t uid) {
    return std::vector{audio(uid, 1), video(uid, 1), control(uid, 1), message(uid, 1)};
  };
  advance(150ms);
  EXPECT_THAT(sendAll(kUser), testing::Each(true));
  EXPECT_THAT(sendAll(kUser), testing::Each(false));
  // A packet without a uid is refused in each chain, and nobody joins because of it.
  EXPECT_THAT(sendAll(0), testing::Each(false));
  // The four packets bring one join, whose value is the time since the call was joined, 150 ms.
  EXPECT_THAT(takeHeard(), ElementsAre("joined 7 150", "enableVideo 7 1"));
  EXPECT_THAT(sendAll(kOther), testing::Each(true));

  // By the time the numbers come round again they are forgotten.
  advance(2s);
  EXPECT_THAT(sendAll(kUser), testing::Each(true));

  takeHeard();
  leave();
  EXPECT_EQ(call().peerManager(), nullptr);
  // Leaving does not announce the users as offline.
  EXPECT_THAT(takeHeard(), IsEmpty());
}

TEST_F(PeerManagerTest, SilenceBeyondTheOfflinePeriodDropsAUser) {
  start(R"({"rtc.peer.offline_period":5000})");
  advance(999ms);
  audio(kUser, 1);
  audio(kOther, 1);
  advance(1ms);
  // A sign of life without a packet, which puts the other user 1 ms behind the first.
  peers().touchPeer(kOther);
  takeHeard();

  // The first user has now been silent for 5001 ms and goes, while the other is at exactly 5000
  // and stays. The 1 in the signal tells this from a removal, which gives 0.
  advance(5s);
  EXPECT_THAT(takeHeard(), ElementsAre("offline 7 1"));
  // A period of 0 turns the dropping off, however long the silence.
  setParameters(R"({"rtc.peer.offline_period":0})");
  advance(20s);
  EXPECT_TRUE(peers().hasPeer(kOther));
}

TEST_F(PeerManagerTest, AMuteHoldsBeforeAUserComesAndAfterTheyHaveLeft) {
  start();
  setParameters(R"({"rtc.audio.mute_peer":{"uid":7,"mute":true}})");
  EXPECT_FALSE(audio(kUser, 1));
  EXPECT_TRUE(video(kUser, 1));
  setParameters(R"({"rtc.video.mute_peer":{"uid":7,"mute":true}})");

  peers().removePeer(kUser);
  // The second removal finds nobody and must not announce anything.
  peers().removePeer(kUser);
  // The user joins again although the packet is refused, but a muted video does not announce
  // itself as enabled.
  EXPECT_FALSE(video(kUser, 2));
  EXPECT_THAT(takeHeard(), ElementsAre("joined 7 0", "enableVideo 7 1", "offline 7 0", "joined 7 0"));

  // Values that are no object, lack a field or have one of the wrong type are ignored, so the mute
  // set above still holds.
  for (const std::string malformed : {"5", R"({"uid":7})", R"({"uid":7,"mute":0})", R"({"uid":"7","mute":false})"}) {
    setParameters(R"({"rtc.audio.mute_peer":)" + malformed + "}");
  }
  EXPECT_FALSE(audio(kUser, 2));
  setParameters(R"({"rtc.audio.mute_peer":{"uid":7,"mute":false}})");
  EXPECT_TRUE(audio(kUser, 2));
}

TEST_F(PeerManagerTest, AnnouncesChangesOfAUsersState) {
  constexpr uint32_t kAll = PPeerState::kAudioMuted | PPeerState::kVideoMuted | PPeerState::kVideoEnabled;
  start();
  // Nobody has joined yet, so this state is neither kept nor announced.
  peers().setPeerState(kUser, kAll);
  control(kUser, 1);
  peers().setPeerState(kUser, kAll);
  // The muted video is not announced as long as our own video is off.
  EXPECT_THAT(takeHeard(), ElementsAre("joined 7 0", "muteAudio 7 1", "enableVideo 7 1"));

  setParameters(R"({"rtc.video.enabled":true})");
  peers().setPeerState(kUser, kAll);
  peers().setPeerAudioMuted(kUser, true);
  peers().setPeerVideoMuted(kUser, false);
  // With our video on, the same state brings only the part not yet announced. Muting audio again
  // changes nothing and stays silent.
  EXPECT_THAT(takeHeard(), ElementsAre("muteVideo 7 1", "muteVideo 7 0"));
}

TEST_F(PeerManagerTest, ALiveBroadcastKeepsStateQuietlyAndAsksForLostVideo) {
  start(R"({"rtc.channel_profile":1})");
  std::vector<std::pair<uint32_t, uint16_t>> asked;
  peers().setRetransmissionRequester([&](uint32_t uid, auto seqs) { asked.emplace_back(uid, seqs.front()); });
  video(kUser, 1);
  video(kUser, 3);
  peers().setPeerAudioMuted(kUser, true);
  peers().setVideoRtt(1000);
  advance(1s);

  EXPECT_TRUE(peers().findPeer(kUser)->state().has(PeerFlag::audioMuted));
  // In a live broadcast the state is stored, as the flag above shows, but only the joining is
  // announced.
  EXPECT_THAT(takeHeard(), ElementsAre("joined 7 0"));
  // Packet 2 is missing between 1 and 3, and is asked for once within this second.
  EXPECT_THAT(asked, ElementsAre(FieldsAre(kUser, 2)));
  EXPECT_THAT(mediaLibrary().lastEngine()->calls(), Contains("setMinPlayoutDelay(520)"));
}

TEST_F(PeerManagerTest, TheRequestedStreamIsJudgedByItsOwnNumbering) {
  int requests = 0;
  call().signals().requestVideoStream.connect(&listener, [&](uint32_t, int32_t) { ++requests; });
  for (const char* profile : {R"({"rtc.channel_profile":0})", R"({"rtc.channel_profile":2})"}) {
    SCOPED_TRACE(profile);
    start(profile);
    video(kUser, 10);
    video(kUser, 5000);
    call().switchRemoteVideoStream(kUser, kVideoStreamLow);
    // Asking for the stream that is already requested must not send another request.
    call().switchRemoteVideoStream(kUser, kVideoStreamLow);
    EXPECT_EQ(std::exchange(requests, 0), 1);

    EXPECT_FALSE(video(kUser, 5000));
    // 10 has been seen in the high stream, but the low one has its own numbers, so only its
    // repetition is a duplicate.
    EXPECT_TRUE(video(kUser, 10, kVideoStreamLow));
    EXPECT_FALSE(video(kUser, 10, kVideoStreamLow));
    leave();
  }
}

// A broadcaster whose first call lost every tenth packet leaves, his quit is lost, and he is back before he is missed,
// counting his video from 0 again. Where his first call ended decides which of its gaps his new numbering fills, and
// whether it passes the old top before his stream would begin it afresh.
TEST_F(PeerManagerTest, JudgesTheVideoOfABroadcasterWhoIsBackBeforeHeIsMissedByHisNewCallAlone) {
  constexpr auto kSpacing = 66ms;  // 15 packets a second
  // The old top decides how long the new numbering stays below it. After 130 packets it is 129,
  // which the new call passes after about 8.6 s, whereas after 308 it would take over 20 s. In the
  // last case the first new packet to arrive is 10, a number that the first call lost.
  const struct {
    const char* returning;
    int firstCall;
    std::chrono::milliseconds paused;  // his video, before he left
    std::chrono::milliseconds away;
    int lostOnTheWayIn;  // of his first new packets
  } cases[] = {
      {"passes his old top before his stream would begin it afresh", 130, 0ms, 1s, 0},
      {"is begun afresh by his stream", 308, 0ms, 1s, 0},
      {"is begun afresh by his stream, a few packets later", 315, 0ms, 1s, 0},
      {"is begun afresh by his stream while the end of his old call is too short to judge", 147, 0ms, 300ms, 0},
      {"fills an old gap with the first packet to arrive, after his video paused", 45, 6s, 1s, 10},
  };
  struct Window {
    uint64_t start;
    uint64_t end;
    int plainLost;
  };
  std::vector<Window> windows;
  // Connected once for all cases, so the windows are cleared at the end of each.
  call().signals().videoReceiveStat.connect(&listener, [&windows](uint32_t, const simple_receive_stat_data& data) {
    windows.push_back({data.window.start, data.window.start + data.window.duration, data.plainLost});
  });

  for (const auto& each : cases) {
    SCOPED_TRACE(each.returning);
    start(R"({"rtc.channel_profile":1})");
    for (int seq = 0; seq < each.firstCall; ++seq, advance(kSpacing)) {
      // Leaves out 0, 10, 20 and so on. Time advances for a lost packet too.
      if (seq % 10 != 0) video(kUser, static_cast<uint16_t>(seq));
    }
    advance(each.paused + each.away);
    // Windows that start from here on belong to the new call.
    const uint64_t back = tick_ms();
    for (int seq = 0; seq < 600; ++seq, advance(kSpacing)) {
      if (seq >= each.lostOnTheWayIn) video(kUser, static_cast<uint16_t>(seq));
    }

    std::vector<int> newCall;
    for (const Window& window : windows) {
      // A window must lie wholly on one side of the return. One across it would count the jump in
      // the numbering as loss.
      EXPECT_TRUE(window.start >= back || window.end < back) << "mixes his two calls";
      if (window.start >= back) newCall.push_back(window.plainLost);
    }
    // Makes sure that enough windows were judged, since the next check would also hold for none.
    EXPECT_THAT(newCall, SizeIs(Gt(10)));
    EXPECT_THAT(newCall, Each(0));
    windows.clear();
    leave();
  }
}

// A live stream that stands still between frames, or for a while, and then sees packets that come late.
TEST_F(PeerManagerTest, JudgesLatePacketsOfALiveStreamThatStoodStillAsReceived) {
  std::vector<int> plainLoss;
  call().signals().videoReceiveStat.connect(
      &listener, [&plainLoss](uint32_t, const simple_receive_stat_data& data) { plainLoss.push_back(data.plainLost); });
  start(R"({"rtc.channel_profile":1})");

  // Two frames a second, of four packets each. Two packets of frame 10 come after the rest of it, and much later.
  uint16_t seq = 0;
  for (int frame = 0; frame < 60; ++frame, seq += 4) {
    // The pauses of 350, 5 and 145 ms add up to the half second of any other frame, so only the
    // order within the frame is unusual.
    if (frame == 10) {
      video(kUser, seq);
      video(kUser, seq + 3);
      advance(350ms);
      EXPECT_TRUE(video(kUser, seq + 1));
      advance(5ms);
      EXPECT_TRUE(video(kUser, seq + 2));
      advance(145ms);
    } else {
      for (int i = 0; i < 4; ++i) video(kUser, seq + i);
      advance(500ms);
    }
  }
  // Fifteen packets a second, which stop for 2 s just after a loss. A duplicating path brings copies of the last two
  // late, and only then the answer to the loss.
  const uint16_t lost = seq + 37;
  // The lost packet is number 37 of 40, so just two follow it before the pause.
  for (int i = 0; i < 40; ++i, ++seq, advance(66ms)) {
    if (seq != lost) video(kUser, seq);
  }
  advance(334ms);
  // Copies of packets that have arrived, refused as duplicates. They must not make the stream look
  // alive again and close the window over the loss.
  EXPECT_FALSE(video(kUser, seq - 2));
  advance(10ms);
  EXPECT_FALSE(video(kUser, seq - 1));
  advance(200ms);
  // About 610 ms after the last new packet, and still accepted because this number never came.
  EXPECT_TRUE(videoAnswer(kUser, lost));
  advance(1400ms);
  for (int i = 0; i < 160; ++i, ++seq, advance(66ms)) video(kUser, seq);
  // Gives the last windows time to be judged.
  advance(8s);

  EXPECT_THAT(plainLoss, SizeIs(Gt(20)));
  EXPECT_THAT(plainLoss, Each(0));
}

// A live stream stops just after a loss, on a link so slow that the last answer comes 10.5 s later. His audio keeps
// coming, so he stays.
TEST_F(PeerManagerTest, AnAnswerLongAfterALiveStreamStoodStillMissesFromItsStatisticsAtMostItself) {
  std::vector<int> missing;  // packets of each window, told back from its share in percent
  call().signals().videoReceiveStat.connect(&listener, [&missing](uint32_t, const simple_receive_stat_data& data) {
    // Rounds up, because the percentage has lost its fraction: one packet of 60 is told as 1
    // percent, and (60 + 99) / 100 gives 1 again.
    missing.push_back((data.plainLost * data.window.expected + 99) / 100);
  });
  start(R"({"rtc.channel_profile":1})");
  constexpr uint16_t kBeforeStopping = 50;
  constexpr uint16_t lost = kBeforeStopping - 10;
  uint16_t seq = 1;
  for (; seq <= kBeforeStopping; ++seq, advance(66ms)) {
    if (seq != lost) video(kUser, seq);
  }
  // 21 packets at 500 ms make the 10.5 s. Without them the user could be dropped for silence, and
  // the statistics would begin anew.
  for (uint16_t audioSeq = 0; audioSeq < 21; ++audioSeq, advance(500ms)) audio(kUser, audioSeq);

  EXPECT_TRUE(videoAnswer(kUser, lost));
  // Continues with the next number, 51, so the pause itself leaves no gap.
  for (int i = 0; i < 200; ++i, ++seq, advance(66ms)) video(kUser, seq);
  advance(8s);

  EXPECT_THAT(missing, SizeIs(Gt(5)));
  EXPECT_THAT(missing, Each(Le(1)));                  // the answer came after its window was judged
  EXPECT_THAT(breaksBetween(videoWindows), Each(0));  // nor did it begin them again
}

// A broadcaster's high stream is numbered from 3000, and his low stream from elsewhere. The low one takes its place,
// because the audience asks for it or because the relay chooses, and the two overlap a little on the way.
TEST_F(PeerManagerTest, JudgesTheVideoStreamThatTakesTheOthersPlaceByItsOwnNumberingAlone) {
  constexpr uint16_t kHighFrom = 3000;
  constexpr uint16_t kLostHigh = kHighFrom + 95;
  constexpr uint16_t kLastHigh = kHighFrom + 99;
  constexpr int kLowPackets = 200;
  const struct {
    const char* change;
    uint16_t lowFrom;
    bool isAskedFor;
    bool isAnswerLate;  // kLostHigh is lost, and answered only after the first low packets
    bool isLastHighOvertaken;
    uint16_t judgedFrom;  // the first low packet that the statistics judge
  } cases[] = {
      {"asked for while a packet of the old stream is asked for", 1000, true, true, false, 1000},
      // That straggler is the latest packet, so the low stream begins again after it.
      {"asked for, with the old stream's last packet overtaken", 1000, true, false, true, 1001},
      {"made by the relay, to a numbering below the old", 1000, false, false, false, 1000},
      {"made by the relay, to a numbering above the old", 5000, false, false, false, 5000},
  };

  for (const auto& each : cases) {
    SCOPED_TRACE(each.change);
    start(R"({"rtc.channel_profile":1})");
    recordVideoRequests();
    for (uint16_t seq = kHighFrom; seq <= kLastHigh; ++seq, advance(66ms)) {
      const bool isLost = each.isAnswerLate && seq == kLostHigh;
      if (!isLost && !(each.isLastHighOvertaken && seq == kLastHigh)) video(kUser, seq);
    }
    // The loss must have been asked for before the change, or the late answer below would test
    // nothing.
    EXPECT_EQ(askedVideo.empty(), !each.isAnswerLate);
    if (each.isAskedFor) call().switchRemoteVideoStream(kUser, kVideoStreamLow);
    // From here on only what follows the change counts. A request would now mean that the distance
    // between the two numberings was taken for loss.
    askedVideo.clear();
    videoWindows.clear();

    std::vector<bool> passed;
    for (int i = 0; i < kLowPackets; ++i, advance(66ms)) {
      passed.push_back(video(kUser, static_cast<uint16_t>(each.lowFrom + i), kVideoStreamLow));
      if (i == 0 && each.isLastHighOvertaken) {
        // The last high packet arrives 5 ms after the first low one.
        advance(5ms);
        video(kUser, kLastHigh);
      }
      if (i == 2 && each.isAnswerLate) {
        // The answer belongs to the stream that was given up, so it is refused although its packet
        // never arrived.
        EXPECT_FALSE(videoAnswer(kUser, kLostHigh));
      }
    }
    advance(8s);

    EXPECT_THAT(askedVideo, IsEmpty());
    EXPECT_THAT(passed, Each(true));
    EXPECT_THAT(videoWindows, SizeIs(Gt(5)));
    // The count above does not stop the test, so an empty list needs a value of its own. No
    // sequence is -1.
    EXPECT_EQ(videoWindows.empty() ? -1 : videoWindows.front().window.begin, each.judgedFrom);
    EXPECT_THAT(breaksBetween(videoWindows), Each(0));
    for (const simple_receive_stat_data& window : videoWindows) EXPECT_EQ(window.plainLost, 0);
    leave();
  }
}

// High, then low, then high again: only the stream that arrives now is asked for and answered.
TEST_F(PeerManagerTest, TakesTheAnswersOfAStreamThatItReceivesAgain) {
  start(R"({"rtc.channel_profile":1})");
  recordVideoRequests();
  // The default of 0 loses nothing, as the ranges used here begin at 1000 or above.
  const auto receive = [this](uint16_t from, uint8_t stream, uint16_t lost = 0) {
    for (uint16_t seq = from; seq < from + 50; ++seq, advance(66ms)) {
      if (seq != lost) video(kUser, seq, stream);
    }
  };
  receive(3000, kVideoStreamHigh);
  call().switchRemoteVideoStream(kUser, kVideoStreamLow);
  receive(1000, kVideoStreamLow);
  call().switchRemoteVideoStream(kUser, kVideoStreamHigh);
  receive(3100, kVideoStreamHigh, 3120);

  // The high stream stopped at 3049 and resumes at 3100. The numbers between were never meant for
  // us, so only the real loss may be asked for.
  EXPECT_THAT(askedVideo, AllOf(SizeIs(Gt(0)), Each(3120)));
  EXPECT_TRUE(videoAnswer(kUser, 3120));
  EXPECT_FALSE(videoAnswer(kUser, 1020, kVideoStreamLow));
}

TEST_F(PeerManagerTest, FindsLostAudioUnlessResendingIsOff) {
  start();
  audio(kUser, 3);
  std::set<uint16_t> missing;
  // A user who has sent nothing is unknown, and there is nothing to compare with.
  EXPECT_FALSE(peers().trackPacketSequence({arriving(kOther, 5)}, 1, missing));
  EXPECT_TRUE(peers().trackPacketSequence({arriving(kUser, 5)}, 1, missing));
  // Between 1 and 5 only 3 has come, as audio, so 2 and 4 are missing.
  EXPECT_THAT(missing, ElementsAre(2, 4));
  setParameters(R"({"rtc.resend":false})");
  // With resending off the gaps are still there, but are no longer reported.
  EXPECT_FALSE(peers().trackPacketSequence({arriving(kUser, 5)}, 1, missing));
}

TEST_F(PeerManagerTest, PublishesEachMediumsStatisticsWithTheDelayOfBothLegs) {
  std::vector<std::tuple<char, uint32_t, int, int>> records;
  const auto recordAs = [&records](char medium) {
    return [&records, medium](uint32_t uid, const simple_receive_stat_data& data) {
      records.emplace_back(medium, uid, data.plainLost, data.delay);
    };
  };
  call().signals().audioReceiveStat.connect(&listener, recordAs('a'));
  call().signals().videoReceiveStat.connect(&listener, recordAs('v'));
  start();
  for (int i = 0; i < 51; ++i) {
    // Runs from 65530 across the wrap to 44 without a gap, while the video skips every other
    // number and loses about half.
    audio(kUser, 65530 + i);
    video(kUser, 2 * i);
    advance(20ms);
  }
  call().setRtt(80);
  peers().setPeerRtt(kUser, 30);
  advance(5s);

  // The delay is half of our own round trip of 80 plus the user's 30, which makes 70.
  EXPECT_THAT(records, ElementsAre(FieldsAre('a', kUser, 0, 70), FieldsAre('v', kUser, 49, 70)));
  EXPECT_THAT(mediaLibrary().lastEngine()->calls(), Contains(HasSubstr(R"("videoReceived":true)")));
}

// The peers see a payload still sealed: 10 bytes and its padding longer than the sender's media library made it.
TEST_F(PeerManagerTest, CountsEachPayloadAtTheSizeThatTheSendersMediaLibraryMade) {
  struct Sender {
    uint32_t uid;
    char medium;
    size_t size;
    uint8_t regular = 0;
  };
  // A set, because it matters only whether a user's packets were counted and not in how many
  // windows.
  std::set<std::pair<char, uint32_t>> counted;
  const auto countAs = [&counted](char medium) {
    return [&counted, medium](uint32_t uid, const simple_receive_stat_data&) { counted.emplace(medium, uid); };
  };
  call().signals().audioReceiveStat.connect(&listener, countAs('a'));
  call().signals().videoReceiveStat.connect(&listener, countAs('v'));
  const auto sendForASecond = [this](std::initializer_list<Sender> senders, PacketEncryption* seal) {
    // 51 packets at 20 ms fill a little more than a second, and the 5 s afterwards let it be
    // judged.
    for (uint16_t seq = 1; seq <= 51; ++seq) {
      for (const Sender& sender : senders) {
        const media_packet_t made{.seq = seq, .ts = tick_ms(), .payload = std::string(sender.size, 'x')};
        const auto arriving = [&](auto packet) {
          if (seal != nullptr) {
            // Sealed while the uid is still 0, which marks it as outgoing. The sender is filled in
            // only afterwards.
            EXPECT_EQ(seal->filter(packet), kPassPacket);
          }
          packet.uid = sender.uid;
          packet.recv_ts = tick_ms();
          return packet;
        };
        if (sender.medium == 'v') passes<VideoPacketFilter>(arriving(video_packet_t{made}));
        if (sender.medium == 'a') passes<AudioPacketFilter>(arriving(audio_packet_t{made, 0, sender.regular}));
      }
      advance(20ms);
    }
    advance(5s);
  };

  const std::string encrypted = R"({"rtc.encryption.master_key":"open sesame"})";
  start(encrypted);
  // Takes its key from the call, so it is built after start has set the parameters.
  PacketEncryption seal(call());
  sendForASecond({{kUser, 'v', 1395}, {kOther, 'v', 1401}, {9, 'a', 1395, 1}, {10, 'a', 1400}}, &seal);
  // Sealed, 1395 and 1401 bytes both become 1418, yet only the smaller video counts. The size must
  // therefore come from the packet's header. The last sender's audio is not regular and stays
  // unsealed.
  EXPECT_THAT(counted, ElementsAre(Pair('a', 9), Pair('a', 10), Pair('v', kUser)));
  leave();

  // The application's observer takes the place of the encryption, and its bytes say nothing of their size.
  struct Observer final : IPacketObserver {
    bool onSendAudioPacket(Packet& /*packet*/) override { return true; }
    bool onSendVideoPacket(Packet& /*packet*/) override { return true; }
    bool onReceiveAudioPacket(Packet& /*packet*/) override { return true; }
    bool onReceiveVideoPacket(Packet& /*packet*/) override { return true; }
  } observer;
  // Set before the call starts and taken away before the observer goes out of scope, since the
  // engine lives longer.
  engine.setPacketObserver(&observer);
  counted.clear();
  start(encrypted);
  sendForASecond({{kUser, 'v', 1400}}, nullptr);
  EXPECT_THAT(counted, ElementsAre(Pair('v', kUser)));
  leave();
  engine.setPacketObserver(nullptr);
}

TEST_F(PeerManagerTest, DescribesEachUsersVideoForTheRelay) {
  start();
  setParameters(R"({"rtc.audio.mute_peer":{"uid":7,"mute":true}})");
  video(kUser, 1, kVideoStreamMedium, video_packet_t::kMutedFlag);
  for (const uint32_t figure : {100, 800, 5700}) {
    peers().updateVideoRecvStat({.uid = kUser, .frameRate = 15, .width = 640, .height = 360, .bytes = 100});
    // Each figure is seven times the one before plus the new 100 bytes: 7 * 100 + 100 = 800, then
    // 7 * 800 + 100 = 5700.
    EXPECT_EQ(peers().getVideoRecvAccum(kUser), figure);
  }
  std::vector<PeerVideoState> states;
  peers().getPeerVideoStates(states);
  EXPECT_THAT(states, ElementsAre(FieldsAre(kUser, 0x49, 640, 360, 15)));
}

TEST_F(PeerManagerTest, TheMediaLibraryIsHeardOnlyAboutUsersWhoAreThere) {
  start(R"({"rtc.video.enabled":true,"rtc.video.capture":false})");
  // Makes the first user known. The other never sends anything, so the library's reports about him
  // must lead to nothing.
  video(kUser, 1, kVideoStreamHigh, video_packet_t::kMutedFlag);
  peers().setPeerRtt(kUser, 30);
  takeHeard();

  CallSignals& signals = call().signals();
  signals.audioReport.connect(&listener, [this](const PAudioReport_v4& report) {
    heard.push_back(format("delay %u %u", report.peer, report.delay));
  });
  signals.firstVideoFrame.connect(
      &listener, [this](bool, uint32_t uid, int, int, int) { heard.push_back(format("frame %u", uid)); });
  signals.videoStats.connect(&listener, [this](const PVideoStats& stats) {
    for (const auto& remote : stats.remotes) heard.push_back(format("flags %u %u", remote.uid, remote.flags));
  });

  const auto library = mediaLibrary().lastEngine();
  for (const uint32_t uid : {kOther, kUser}) {
    const RemoteVideoStatistics remote{.uid = uid};
    library->jitterStatistics()->onAudioReceiveStatistics(uid, {.delayMs = 5, .bufferDelayMs = 1});
    library->videoListener()->onFirstRemoteFrame(uid, 640, 360);
    library->videoListener()->onRemoteFrameDecoded(uid, 640, 360);
    library->videoListener()->onVideoStatistics({}, &remote, 1);
  }
  // The reports arrive through the library's callbacks, and their signals are checked only after
  // the call has worked them off.
  settle();
  // The delay is the 5 ms from the library plus the user's 30.
  EXPECT_THAT(takeHeard(), ElementsAre("delay 7 35", "frame 7", "flags 7 2"));
  EXPECT_EQ(events.count(Event::firstRemoteVideoDecoded), 1);
}

}  // namespace
}  // namespace sorvan::test
