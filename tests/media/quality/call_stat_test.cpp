/*
 * Drives the call statistics and the system monitor through simulated calls and compares their
 * events, log lines and numbered figures with values worked out by hand. Plain fixture members
 * play the media library, the direct path and the link levels; the sources read them at query
 * time, so a test changes a member first and then moves time on. CallStat follows the loop's
 * clock, with an event every 2 s and a push at 8 s and every 6 s after that. SystemMonitor is
 * ticked by hand and takes the elapsed time as an argument.
 */
#include "media/quality/call_stat.h"

#include "commons/queue/perf_counter.h"
#include "media/packets/packet_observer_filter.h"
#include "media/quality/stat_text.h"
#include "sorvan/error_code.h"
#include "sorvan/media/audio_engine.h"
#include "tests/support/log_capture.h"
#include "tests/support/reporting_fixture.h"

namespace sorvan::test {
namespace {

using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::SizeIs;

struct IdleStage : IPacketObserverFilter {
  int filter(audio_packet_t& /*packet*/) override { return kPassPacket; }
  int filter(video_packet_t& /*packet*/) override { return kPassPacket; }
};

// The test plays the call's other parts.
class StatisticsTest : public ReportingTest {
 protected:
  // Fills the answer even when it reports failure, so a caller that ignores the result would take
  // in figures it must not use.
  bool askLibrary(MediaStatistics& answer) const {
    answer = media;
    return libraryAnswers;
  }

  MediaStatistics media;
  bool libraryAnswers = true;
  IdleStage stage;
  CallStatSources::DirectPath directPath;
  CallStatSources::LinkLevels levels;
  // The lambdas capture this and read the members when called, so later changes to them reach a
  // CallStat that already exists.
  CallStatSources sources{.mediaStatistics = [this](MediaStatistics& answer) { return askLibrary(answer); },
                          .remoteUserCount = [] { return 2U; },
                          .reporter = &*reporter,
                          .packetStage = &stage,
                          .directPath = [this] { return directPath; },
                          .linkLevels = [this] { return levels; }};
};

class CallStatTest : public StatisticsTest {
 protected:
  RtcStats lastStats() { return context.events.last(Event::rtcStats).stats; }

  // The first push comes at 8 s.
  Figures firstPush() {
    advance(8s);
    return latestFigures(server);
  }

  // These counters belong to the engine, not to the call, so they can hold traffic from before the
  // CallStat was made.
  traffic_counters& traffic = context.engine.eventEngine().traffic;
  LogCapture logs;
  // Optional, so that a test can end the call with reset() or begin another with emplace().
  // Declared last, it is destroyed while the logs and sources still exist.
  std::optional<CallStat> stat{std::in_place, call, sources};
};

TEST(StatText, ShowsDurationsAndSizes) {
  for (const auto& [seconds, text] : {std::pair{59U, "59s"}, {60U, "1m0s"}, {3600U, "1h0m0s"}, {3725U, "1h2m5s"}}) {
    EXPECT_EQ(durationText(seconds), text);
  }
  // The digits after the point are the remainder in the next smaller unit, not a decimal fraction:
  // 1536 is 1K and 512 bytes, and 1050624 is 1M and 2K.
  for (const auto& [size, text] :
       {std::pair{1023U, "1023"}, {1536U, "1.512K"}, {1048576U, "1.0M"}, {1050624U, "1.2M"}}) {
    EXPECT_EQ(sizeText(size), text);
  }
}

TEST_F(CallStatTest, AShortCallHasOneEventWithoutRatesAndNoCounterReport) {
  traffic.count_sent(999);
  // The new CallStat must take the 999 bytes as its starting point, since 2048 is expected below.
  // Replacing the old one ends its call, hence the clearing of events that follows.
  stat.emplace(call, sources);
  context.events.clear();

  traffic.count_sent(2048);
  advance(3s);
  traffic.count_received(1000);
  stat.reset();

  ASSERT_EQ(context.events.count(Event::rtcStats), 1);
  const RtcStats first = lastStats();
  EXPECT_EQ(std::tuple(first.duration, first.txBytes, first.txKbps, first.userCount), std::tuple(2, 2048, 0, 3));
  const RtcStats last = context.events.last(Event::leaveChannel).stats;
  // The closing rate covers only the time since the tick at 2 s: 1000 bytes * 8 / 1000 ms = 8
  // kbit/s.
  EXPECT_EQ(std::tuple(last.duration, last.txBytes, last.rxBytes, last.rxKbps), std::tuple(3, 2048, 1000, 8));
  EXPECT_EQ(logs.count(LogLevel::info, "**CALL STATS: duration 3s, tx 2.0K bytes, rx 1000 bytes, total 2.1000K bytes"),
            1);
  EXPECT_THAT(reportedCounters(server), IsEmpty());
}

TEST_F(CallStatTest, RatesSurviveAWrappingCounterAndALeaveRightOnATick) {
  // Leaves room for 10 more bytes, so the next 250000 wrap the 32-bit counter. The difference must
  // still come out as 250000 * 8 / 2000 ms = 1000 kbit/s.
  traffic.tx_bytes = UINT32_MAX - 10;
  advance(2s);
  traffic.count_sent(250000);
  advance(2s);
  EXPECT_EQ(lastStats().txKbps, 1000);

  // No time has passed since the last tick. Even over a single millisecond 8192 bytes would be
  // 65536 kbit/s, one more than 16 bits hold, so the rate has to stop at the maximum instead of
  // wrapping to 0.
  traffic.count_sent(8192);
  stat.reset();
  EXPECT_EQ(context.events.last(Event::leaveChannel).stats.txKbps, UINT16_MAX);
}

TEST_F(CallStatTest, PushesFromTheEighthSecondEverySixAndLogsEveryThirtyTwo) {
  advance(7999ms);
  EXPECT_THAT(reportedCounters(server), IsEmpty());
  advance(1ms);
  EXPECT_THAT(reportedCounters(server), SizeIs(1));
  advance(24s);
  // The pushes so far came at 8, 14, 20, 26 and 32 s.
  EXPECT_THAT(reportedCounters(server), SizeIs(5));
  EXPECT_EQ(logs.count("duraton"), 0);
  advance(34s);
  // The two lines belong to 34 s and 66 s. The search text has to match the periodic line letter
  // for letter; the closing line of a call spells the word differently and is not counted.
  EXPECT_EQ(logs.count("duraton"), 2);
  EXPECT_EQ(logs.count(LogLevel::info, "**CALL STATS: duraton 1m6s cpu app/total 0.0/0.0 tx/rx: "), 1);
}

TEST_F(CallStatTest, NetworkQualityIsTheWorseDirectionOnceTheDownlinkIsKnown) {
  // A level of 0 means unknown: {0, 2} gives 2, but {4, 0} gives 0 because the second level, the
  // downlink, is missing. A call that is not connected gives 0 as well, while a lost network gives
  // 6 whatever the levels say.
  const struct {
    NetworkType network;
    bool connected;
    CallStatSources::LinkLevels levels;
    int expected;
  } cases[] = {
      {kNetworkLan, true, {4, 2}, 4}, {kNetworkLan, true, {1, 2}, 2},  {kNetworkLan, true, {0, 2}, 2},
      {kNetworkLan, true, {4, 0}, 0}, {kNetworkLan, false, {4, 2}, 0}, {kNetworkDisconnected, true, {1, 1}, 6},
  };
  for (const auto& each : cases) {
    moveTo({.ipv4 = "127.0.0.1", .type = each.network});
    call.setConnected(each.connected);
    levels = each.levels;
    advance(2s);
    EXPECT_EQ(lastStats().networkQuality, each.expected) << "case " << &each - cases;
  }
}

TEST_F(CallStatTest, CountsPacketsForOneIntervalOnly) {
  context.setParameters(R"({"rtc.audio.mute_peers": true, "rtc.video.mute_me": true})");
  reporter->setCounter(Counter::framesPerPacket, 3);
  reporter->setCounter(Counter::interleavesPerPacket, 1);
  // Puts all packets into the last 2 s before the push at 8 s. Packet rates spread over the 6 s of
  // the push, so 90 regular and 30 other packets become 15 and 5 (78, 79), but bit rates cover the
  // last tick: 1000 direct bytes * 8 / 2000 ms = 4 (43).
  advance(6s);

  audio_packet_t audio;
  audio.payload.assign(100, 'x');
  audio.length = 50;
  video_packet_t video;
  video.codec = 100;
  for (int i = 0; i < 120; ++i) {
    audio.regular = i < 90 ? 1 : 0;
    // Figure 21 is expected to show 85, the codec of the regular packets, although the last 30
    // carry 86.
    audio.codec = i < 90 ? 85 : 86;
    stat->onLocalAudioPacket(audio);
    // The flag is true once here and two, three and four times in the calls below, so figures 130
    // to 133 would reveal a mix-up of the four streams.
    stat->onAudioSent(i < 1, 1);
    stat->onAudioReceived(audio, i < 2, 2);
    if (i >= 60) continue;
    stat->onLocalVideoPacket(video);
    stat->onVideoSent(i < 3, 3);
    stat->onVideoReceived(i < 4, 4);
  }
  stat->onBroadcastSent(500);
  stat->onBroadcastReceived(750);
  stage.receivedVideo.add(6);
  directPath = {.txBytes = 1000, .delayMs = 35};
  advance(2s);

  EXPECT_THAT(latestFigures(server),
              IsSupersetOf(Figures{{19, 48},  {20, 24},  {21, 85},   {25, 6},    {43, 4},    {44, 35},   {46, 2},
                                   {47, 3},   {49, 2},   {78, 15},   {79, 5},    {80, 20},   {81, 10},   {82, 10},
                                   {103, 30}, {105, 50}, {106, 100}, {107, 150}, {108, 200}, {121, 100}, {129, 300},
                                   {130, 1},  {131, 2},  {132, 3},   {133, 4}}));
  advance(6s);
  EXPECT_THAT(latestFigures(server), IsSupersetOf(Figures{{19, 0}, {43, 0}, {46, 0}, {78, 0}, {129, 0}, {133, 0}}));
}

TEST_F(CallStatTest, ADirectPathThatStartsOverIsNoBurstOfTraffic) {
  directPath.txBytes = 500000;
  advance(6s);
  // The total falls below its last reading, so a plain difference would go negative or wrap. The
  // new total counts as the traffic instead: 1000 * 8 / 2000 ms = 4.
  directPath.txBytes = 1000;
  advance(2s);
  EXPECT_EQ(latestFigures(server).at(43), 4);
}

TEST_F(CallStatTest, AveragesTheLibrarysReportsOverTheirOwnIntervals) {
  for (uint16_t width : {320, 480, 640}) {
    // The last field is the span of the report in ms, so 100 becomes 50 a second (55). In the
    // video report 125000 bytes * 8 / 2000 ms make 500 (69), while the width is that of the latest
    // report, 640 (60).
    stat->onAudioReport({1, 100, 4, 96, 6, 102, 2000});
    // More bytes than 16 bits hold, as any real video has.
    stat->onVideoStats({{width, 360, 60, 56, 50, 6, 40, 500}, {125000, 48, 200}, {10000, 10, 20}, 2000},
                       {{180, 2, 20, 4, 16, 100}, 2000});
  }
  EXPECT_THAT(
      firstPush(),
      IsSupersetOf(Figures{{54, 3},  {55, 50}, {56, 2}, {57, 48}, {58, 3},   {59, 51}, {60, 640},  {61, 360}, {62, 30},
                           {63, 28}, {64, 25}, {65, 3}, {66, 20}, {67, 100}, {68, 24}, {69, 500},  {70, 10},  {71, 5},
                           {72, 40}, {73, 90}, {74, 1}, {75, 10}, {76, 2},   {77, 8},  {101, 200}, {102, 250}}));
}

TEST_F(CallStatTest, FollowsTheAudioPathAcrossAFailedQuery) {
  // Frame totals are divided by the 6 s of the push: 300 gives 50 (12) and 306 gives 51 (13).
  media = {2, 3, {}, 13, 14, 15, 16, 17, 18, 19, 20, 300, 306, 312, 24, 25, 600, 606, 150, 156, 162, 30, 60};
  EXPECT_THAT(firstPush(),
              IsSupersetOf(Figures{{1, 2},    {2, 3},   {4, 13},  {5, 14},   {6, 15},  {7, 16},  {117, 17}, {118, 18},
                                   {8, 19},   {9, 20},  {12, 50}, {13, 51},  {14, 52}, {15, 24}, {16, 25},  {50, 100},
                                   {51, 101}, {52, 25}, {53, 26}, {104, 27}, {28, 10}, {29, 20}}));

  libraryAnswers = false;
  // These frames come with a failed answer. Figure 13 staying at 51 shows that the answer is not
  // used, and they must still be counted after the next good one: 300 / 6 s = 50 (12).
  media.recordedFrames += 300;
  advance(6s);
  EXPECT_THAT(latestFigures(server), IsSupersetOf(Figures{{12, 50}, {13, 51}, {50, 0}}));

  libraryAnswers = true;
  media.recordingGlitches = 5;
  // A fall to 0 does not replace the 3 already reported, whereas the rise from 2 to 5 shows up.
  media.playoutGlitches = 0;
  advance(6s);
  EXPECT_THAT(latestFigures(server), IsSupersetOf(Figures{{1, 5}, {2, 3}, {12, 50}, {13, 0}, {28, 10}}));
}

TEST_F(CallStatTest, WarnsAtEachPushOfADeviceThatIsSlowButNotOfOneThatIsOff) {
  const struct {
    // 40 frames a second are enough and 39 are too few. Exactly 0 counts as a device that is off,
    // so it brings no warning, but 1 does.
    int32_t recorded, played;  // a second
    int recordingWarnings, playoutWarnings;
  } intervals[] = {{40, 0, 0, 0}, {39, 50, 1, 0}, {20, 1, 1, 1}};
  // Lines the loop up with the pushes at 8, 14 and 20 s, so that each 6 s step ends on one.
  advance(2s);
  for (const auto& each : intervals) {
    context.events.clear();
    media.recordedFrames += each.recorded * 6;
    media.playedFrames += each.played * 6;
    advance(6s);
    EXPECT_EQ(context.events.count(Event::warning, kWarnRecordingMalfunction), each.recordingWarnings);
    EXPECT_EQ(context.events.count(Event::warning, kWarnPlayoutMalfunction), each.playoutWarnings);
  }
}

class SystemMonitorTest : public StatisticsTest {
 protected:
  using Levels = std::tuple<int, int, int>;  // recording, playout, throughput

  SystemMonitorTest() {
    // The monitor collects by signal: it passes a total to which each listener adds its share. The
    // slots use the members above, which are declared before the listener and so outlive its
    // connections.
    signals.collectQueueStats.connect(&listener, [this](perf_counter_data& total) { total.add(queues); });
    signals.collectTaskStats.connect(&listener, [this](perf_counter_data& total) { total.add(threads); });
    signals.endpointQuality.connect(&listener, [this](const EndpointQualityData& quality) {
      published.emplace_back(quality.audioRecording, quality.audioPlayout, quality.systemThroughput);
    });
    monitor.emplace(call, sources);
  }

  perf_counter_data queues;
  perf_counter_data threads;
  std::vector<Levels> published;
  sigslot::has_slots listener;
  std::optional<SystemMonitor> monitor;
};

TEST_F(SystemMonitorTest, JudgesTheDeviceFromTheSecondTickOn) {
  // The first tick has no earlier totals to compare with, so all levels are 0.
  monitor->onTick(2000);
  EXPECT_EQ(published, (std::vector<Levels>{{0, 0, 0}}));

  // Level 1 is the best and 4 the worst. Frames are judged by rate: 98 in 2 s are 49 a second and
  // give 1, while 80 give 3. A long delay in either queues or threads worsens the throughput, and
  // so does a tick off its 2000 ms in either direction: 31 ms early gives 3, 101 ms late gives 4.
  const struct {
    int32_t recorded, played;  // frames in the tick
    int32_t queueDelayMs, threadDelayMs, elapsedMs;
    Levels expected;
  } ticks[] = {
      {98, 96, 10, 0, 2000, {1, 2, 1}},  {90, 88, 0, 11, 2000, {2, 3, 2}},  {80, 78, 21, 5, 2000, {3, 4, 3}},
      {0, 100, 5, 101, 2000, {4, 1, 4}}, {110, 110, 0, 0, 2020, {1, 1, 1}}, {110, 110, 15, 5, 2025, {1, 1, 2}},
      {110, 110, 0, 0, 1969, {1, 1, 3}}, {110, 110, 0, 0, 2101, {1, 1, 4}},
  };
  for (const auto& tick : ticks) {
    // The library's frame counts are running totals, so they grow, whereas the delays are set anew
    // for each tick.
    media.recordedFrames += tick.recorded;
    media.playedFrames += tick.played;
    queues.max_delay_ms = tick.queueDelayMs;
    threads.max_delay_ms = tick.threadDelayMs;
    monitor->onTick(tick.elapsedMs);
    EXPECT_EQ(published.back(), tick.expected) << "tick " << &tick - ticks;
  }

  libraryAnswers = false;
  // The totals have not moved, so a used answer would mean no frames and level 4. A failed query
  // keeps the earlier device levels.
  monitor->onTick(2000);
  EXPECT_EQ(published.back(), Levels(1, 1, 1));
}

TEST_F(SystemMonitorTest, EachReportCarriesTheSumsAndMaximaOfItsOwnInterval) {
  queues = {.queued = 4, .processed = 100, .max_delay_ms = 9};
  monitor->onTick(2050);
  queues = {.queued = 1, .processed = 20, .max_delay_ms = 2};
  monitor->onTick(2010);
  reporter->reportCounters();
  // Processed tasks add up, 100 + 20 = 120, while the rest are maxima: delay 9, queue length 4 and
  // 50 ms off the 2000 ms tick.
  EXPECT_THAT(latestFigures(server), IsSupersetOf(Figures{{32, 120}, {33, 9}, {34, 4}, {35, 50}}));

  server.clearHistory();
  // 50 ms early counts the same as 50 ms late. The 20 processed tasks show that nothing carries
  // over from the first report.
  monitor->onTick(1950);
  reporter->reportCounters();
  EXPECT_THAT(latestFigures(server), IsSupersetOf(Figures{{32, 20}, {33, 2}, {34, 1}, {35, 50}}));
}

}  // namespace
}  // namespace sorvan::test
