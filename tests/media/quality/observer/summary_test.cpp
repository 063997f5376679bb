/*
 * Feeds a SummaryBuilder with packets, reports and statistics, then checks the brief and the
 * per-user detail it makes of one interval. startInterval() clears the figures but keeps the known
 * users, the sequence positions and the unfinished frames, so several tests look at the next
 * interval too. The last test turns to the receiving end, where readPeerSummary() refuses a
 * summary that is cut, mislabelled or of another type.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commons/time/clock.h"
#include "media/quality/observer/peer_summary.h"
#include "media/quality/observer/summary_builder.h"
#include "tests/support/log_capture.h"
#include "tests/support/manual_time.h"

namespace sorvan::test {
namespace {

using namespace rtc::netob;
using testing::ElementsAre;
using testing::FieldsAre;

// As they travel.
template <class Packet>
std::vector<uint32_t> words(const Packet& message) {
  // The braces forbid narrowing, so a signed or 64-bit field would not compile instead of being
  // converted quietly.
  return std::apply([](auto... word) { return std::vector<uint32_t>{word...}; }, Packet::fields(message));
}

class SummaryBuilderTest : public testing::Test {
 protected:
  void audioFrom(uint32_t uid) {
    audio_packet_t packet;
    packet.uid = uid;
    builder.count(packet);
  }

  // Each figure has its own offset from the base, so a 73 in a summary can be traced to the
  // bufferDelay reported on user 7.
  void audioReportOn(uint32_t uid, uint16_t figures) {
    PAudioReport_v4 report;
    report.peer = uid;
    report.loss = figures + 1;
    report.delay = figures + 2;
    report.bufferDelay = figures + 3;
    report.extra = figures + 4;
    builder.onAudioReport(report);
  }

  // Of a frame that has two. Each packet is eight kilobits long.
  void videoFrom(uint32_t uid, uint16_t seq, uint32_t frame, uint8_t index, uint8_t stream = kVideoStreamHigh) {
    builder.count(video_packet_t{{.uid = uid, .seq = seq, .length = 1000, .recv_ts = tick_ms(), .payload = {}},
                                 frame,
                                 kVideoKeyFrame,
                                 stream,
                                 2,
                                 index});
  }

  static simple_receive_stat_data losing(uint8_t percent) {
    simple_receive_stat_data stat;
    stat.lost = percent;
    return stat;
  }

  AudioSummary audio() { return builder.summarizeAudio(sender, {.codec = "RUKO", .frame_count = 6}); }
  VideoSummary video() { return builder.summarizeVideo(sender); }

  void nextInterval() { builder.startInterval(); }

  const Sender sender{.uid = 5, .networkType = kNetwork4G, .poorDevice = true, .loss = {.uplink = 31, .downlink = 32}};
  SummaryBuilder builder;
};

TEST_F(SummaryBuilderTest, SumsUpTheAudioOfOneInterval) {
  for (const uint32_t uid : {0, 0, 7, 8, 8}) audioFrom(uid);
  audioReportOn(8, 80);
  audioReportOn(7, 70);
  builder.onAudioReceiveStat(8, losing(18));
  builder.onAudioReceiveStat(9, losing(19));

  const AudioSummary first = audio();
  // The 19 is the worst receive loss and comes from user 9, who sent no audio and is left out of
  // the detail. 71 to 74 come from the report on user 7, which arrived last, not from the higher
  // figures of user 8.
  EXPECT_THAT(words(first.brief), ElementsAre(5, 0, 'U', 2, 3, kNetwork4G, 1, 19, 71, 72, 73, 6, 0, 74, 32, 31));
  EXPECT_THAT(first.detail.users,
              ElementsAre(FieldsAre(7, 0, 71, 72, 73, 0, 0, 74), FieldsAre(8, 18, 81, 82, 83, 0, 0, 84)));

  nextInterval();
  const AudioSummary second = audio();
  // The 6, the network and the losses remain because they come from the tactic and the sender, not
  // from the interval.
  EXPECT_THAT(words(second.brief), ElementsAre(5, 1, 'U', 0, 0, kNetwork4G, 1, 0, 0, 0, 0, 6, 0, 0, 32, 31));
  EXPECT_EQ(second.detail.seq, 1);
  EXPECT_THAT(second.detail.users, ElementsAre(FieldsAre(7, 0, 0, 0, 0, 0, 0, 0), FieldsAre(8, 0, 0, 0, 0, 0, 0, 0)));
}

TEST_F(SummaryBuilderTest, SumsUpTheVideoOfOneInterval) {
  videoFrom(7, 10, 3, 0);
  videoFrom(7, 14, 5, 0);
  videoFrom(7, 11, 3, 1);
  videoFrom(8, 20, 1, 0, kVideoStreamLow);
  // A frame of two packets has no index 200: the packet adds its kilobits but does not complete
  // the frame.
  videoFrom(8, 21, 1, 200, kVideoStreamLow);
  builder.onVideoReceiveStat(7, losing(40));
  PVideoStats stats;
  stats.local.high = {.width = 640, .height = 360, .kbps = 400, .frameRate = 15, .quantizer = 30};
  stats.local.uplink = {.rttMs = 60, .lossPercent = 2, .bandwidthKbps = 900};
  const VideoDecoderCounters decoder{.failedFrames = 1, .decodedFrames = 9, .renderedFrames = 8};
  stats.remotes = {{.uid = 7, .rttMs = 70, .width = 320, .height = 240, .lossPercent = 3, .decoder = decoder},
                   {.uid = 8, .rttMs = 50, .width = 160, .height = 120, .lossPercent = 4, .decoder = {}},
                   {.uid = 9, .rttMs = 999, .decoder = {}}};
  builder.onVideoStats(stats);

  const VideoSummary summary = video();
  EXPECT_THAT(summary.brief.sent, FieldsAre(900, 2, 60, 400, 15, 0, 30, 360, 640));
  // User 7 sent three packets of 8 kilobits, hence 24 in the detail, but advanced from seq 10 to
  // 14, hence 4; the late 11 takes nothing back. The brief adds up the users, 24 + 16 = 40 and 4 +
  // 1 = 5, and takes the worst round trip, 70. The 999 of user 9 is ignored, as no packet came
  // from there.
  EXPECT_THAT(summary.brief.received, FieldsAre(40, 4, 70, 40, 2, 5, 0, 120, 160));
  EXPECT_THAT(summary.detail.users, ElementsAre(FieldsAre(7, 40, 3, 70, 24, 0, 240, 320, 0, 4, 2, 1, 9, 1, 8),
                                                FieldsAre(8, 0, 4, 50, 16, 0, 120, 160, 1, 1, 0, 0, 0, 0, 0)));

  nextInterval();
  const VideoSummary silent = video();
  EXPECT_THAT(words(silent.brief.sent), testing::Each(0));
  EXPECT_THAT(words(silent.brief.received), testing::Each(0));
  EXPECT_THAT(silent.detail.users, ElementsAre(FieldsAre(7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                                               FieldsAre(8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)));
}

TEST_F(SummaryBuilderTest, CountsTheHighStreamAcrossTheWrapOfItsSequence) {
  videoFrom(0, 65530, 1, 0);
  nextInterval();
  videoFrom(0, 4, 2, 0);
  videoFrom(0, 500, 2, 0, kVideoStreamLow);
  // Video of uid 0 counts as sent. The position 65530 is kept from the interval before, and from
  // there to 4 is 65536 - 65530 + 4 = 10. The low stream's 500 has no part in it.
  EXPECT_EQ(video().brief.sent.sendPk, 10);
}

// Each stream counts its own packets, numbered here from 3000 for the high one and from 1000 for the low one. Fifteen
// packets of two streams advance as far as fifteen of one.
TEST_F(SummaryBuilderTest, CountsWhatEachStreamOfAUserAdvancedInTurn) {
  for (uint16_t i = 0; i < 10; ++i) {
    videoFrom(7, 3000 + i, 100 + i, 0);
    videoFrom(8, 1000 + i, 100 + i, 0, kVideoStreamLow);
  }
  for (uint16_t i = 0; i < 5; ++i) {
    videoFrom(7, 1000 + i, 110 + i, 0, kVideoStreamLow);
    videoFrom(8, 3000 + i, 110 + i, 0);
  }
  const std::vector<UserVideo> users = video().detail.users;
  ASSERT_EQ(users.size(), 2);
  for (const UserVideo& user : users) {
    // Nine steps on the first stream, one for the change and four on the second make 14. The jump
    // between 3009 and 1000 must not enter the count.
    EXPECT_EQ(user.packets, 14) << user.uid;
    EXPECT_EQ(user.frames, 14) << user.uid;
  }
}

TEST_F(SummaryBuilderTest, WaitsTwelveSecondsForTheRestOfAFrame) {
  videoFrom(7, 1, 1, 0);
  advance(1ms);
  videoFrom(7, 3, 2, 0);
  advance(12s);
  nextInterval();

  // Frame 1 has waited 12.001 s and is given up. Frame 2 has waited exactly 12 s and is completed,
  // although a new interval began meanwhile.
  videoFrom(7, 2, 1, 1);
  videoFrom(7, 4, 2, 1);
  EXPECT_EQ(video().detail.users.at(0).complete, 1);
  nextInterval();
  EXPECT_EQ(video().detail.users.at(0).complete, 0);
}

TEST(PeerSummaryTest, AcceptsOnlyAWholeSummary) {
  const auto packed = [](const packet& message) { return pack_to_string(message).value_or(""); };
  const auto withByte = [](std::string bytes, size_t at, char value) { return bytes.replace(at, 1, 1, value); };
  const auto isRefused = [](const std::string& bytes) {
    return std::holds_alternative<std::monostate>(readPeerSummary(bytes));
  };
  p_lastmile_ob summary;
  summary.uQos = 17;
  const std::string audio = packed(summary);
  const std::string video = packed(p_lastmile_video_ob());
  const LogCapture log;

  EXPECT_EQ(std::get<p_lastmile_ob>(readPeerSummary(audio + "trailing")).uQos, 17);
  EXPECT_TRUE(std::holds_alternative<p_lastmile_video_ob>(readPeerSummary(video)));

  // The summary is 70 bytes long and its length starts at byte 0, so each pass tries both a cut
  // summary and a whole one that claims to be shorter.
  for (size_t length = 0; length < audio.size(); ++length) {
    EXPECT_TRUE(isRefused(audio.substr(0, length))) << length;
    EXPECT_TRUE(isRefused(withByte(audio, 0, static_cast<char>(length)))) << length;
  }
  EXPECT_TRUE(isRefused(withByte(audio, 2, 98)));
  EXPECT_TRUE(isRefused(withByte(audio, 4, p_lastmile_video_ob::kUri)));
  EXPECT_TRUE(isRefused(packed(p_lastmile_audio_stat())));
  EXPECT_EQ(log.count(LogLevel::error, "[tactics] lastmile packet length 70 exceeded data length 69!"), 1);
}

}  // namespace
}  // namespace sorvan::test
