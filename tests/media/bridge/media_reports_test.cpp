/*
 * Checks the arithmetic that turns the media library's raw figures into audio and video reports,
 * and the watch that measures gaps between hand-overs. Ticks are passed in as arguments, so the
 * expected numbers follow from the inputs alone.
 */
#include "media/bridge/media_reports.h"

#include <gmock/gmock.h>

#include "media/bridge/hand_over_watch.h"

namespace sorvan::test {
namespace {

using testing::FieldsAre;

TEST(MediaReports, AnAudioReportSpansTheWrapOfSequencesAndIsDatedBack) {
  AudioReceiveStatistics statistics{.delayMs = 10,
                                    .lossPercent = 3,
                                    .bufferDelayMs = 120,
                                    .jitterMs = 7,
                                    .firstSequence = 65530,
                                    .lastSequence = 4,
                                    .ageMs = 200};
  const PAudioReport_v4 report = makeAudioReport(statistics, 5000, 55);
  // From 65530 to 4 is 10 modulo 65536, the last sequence not being counted. The start is 5000 -
  // 200 = 4800, and the delay is 10 + 55 = 65.
  EXPECT_THAT(report.stat, FieldsAre(65530, 10, 200, 4800));
  EXPECT_THAT(std::tie(report.delay, report.bufferDelay, report.loss, report.extra), FieldsAre(65, 120, 3, 7));

  // A first sequence of -1 means that there is none. Plain subtraction would make 5 packets of it.
  statistics.firstSequence = -1;
  EXPECT_EQ(makeAudioReport(statistics, 5000, 0).stat.expected, 0);
}

TEST(MediaReports, VideoCountsBecomeRatesAndAnEmptyIntervalHasNone) {
  const RemoteVideoStatistics remotes[] = {
      {.uid = 1, .bytes = 25'000, .frames = 19, .stream = 1, .intervalMs = 1000, .decoder = {.decodedFrames = 19}},
      {.uid = 0, .intervalMs = 9000, .decoder = {.decodedFrames = 100}},
      {.uid = 2, .bytes = 25'000, .frames = 19, .stream = 2, .intervalMs = 0, .decoder = {.decodedFrames = 5}}};
  const PVideoStats stats = makeVideoStats(
      {.high = {.width = 640, .height = 360, .bytes = 600'000'000, .frames = 29, .packets = 99}, .intervalMs = 2000},
      remotes);

  // 600'000'000 bytes in 2000 ms are 2'400'000 kbit/s. The bits in between, 4.8 billion, do not
  // fit into 32 bits.
  EXPECT_THAT(stats.local.high, FieldsAre(640, 360, 0, 2'400'000, 15, 0, 50));
  EXPECT_THAT(stats.localSummary.high, FieldsAre(600'000'000, 29, 99));
  ASSERT_EQ(stats.remotes.size(), 2);
  const auto figures = [](const auto& remote) { return std::tuple(remote.kbps, remote.frameRate, remote.flags); };
  EXPECT_THAT(figures(stats.remotes[0]), FieldsAre(200, 20, PVideoStats::Remote::kLowStream));
  EXPECT_THAT(figures(stats.remotes[1]), FieldsAre(0, 0, 0));
  // The entry with uid 0 is left out, along with its 100 frames and its long interval. The one
  // with an interval of 0 gets no rates, but its frames count: 19 + 5 = 24.
  EXPECT_EQ(stats.remoteSummary.decoder.decodedFrames, 24);
  EXPECT_EQ(stats.remoteSummary.intervalMs, 1000);
}

TEST(HandOverWatch, KeepsTheLargestGapUntilItIsTaken) {
  HandOverWatch watch;
  EXPECT_EQ(watch.silenceMs(9000), 0);
  for (const uint64_t tick : {9000, 9020, 9100, 9120}) watch.note(tick);
  // The gaps are 20, 80 and 20 ms. Taking the largest clears it.
  EXPECT_EQ(watch.takeLargestGapMs(), 80);
  EXPECT_EQ(watch.takeLargestGapMs(), 0);
  EXPECT_EQ(watch.silenceMs(9150), 30);
  // A tick before the last note must give 0, since the unsigned difference would wrap to a huge
  // silence.
  EXPECT_EQ(watch.silenceMs(9119), 0) << "the other thread read the clock later";
}

}  // namespace
}  // namespace sorvan::test
