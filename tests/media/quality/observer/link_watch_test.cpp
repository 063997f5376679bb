/*
 * Feeds loss samples to a LinkWatch and checks both its smoothed loss figures and its decisions to
 * open or close a second media link. Watched.feed() calls review() after each sample and the
 * callbacks note each decision in acts, so a test can tell at which sample it fell.
 */
#include "media/quality/observer/link_watch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "media/packets/observation_packets.h"
#include "tests/support/manual_time.h"

namespace sorvan::test {
namespace {

using namespace rtc::netob;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;

constexpr auto kUp = &KavQosData::uplink;
constexpr auto kDown = &KavQosData::downlink;

struct Watched {
  explicit Watched(const DualLinkConfig& config = {})
      : watch(config, {.setKavCount = [this](int32_t count) { acts.push_back("keep " + std::to_string(count)); },
                       .shutdownKav = [this](int32_t id) { acts.push_back("close " + std::to_string(id)); },
                       .report = [](const std::string&) {}}) {}

  // Oldest first. The other direction loses nothing.
  void feed(int32_t link, MediaLinkQos::Figure direction, const std::vector<int32_t>& losses) {
    for (const int32_t loss : losses) {
      KavQosData sample;
      sample.*direction = loss;
      watch.addSample(link, sample);
      watch.review(link);
    }
  }

  // Declared before watch, whose callbacks write to it.
  std::vector<std::string> acts;
  LinkWatch watch;
};

TEST(LinkWatchTest, AveragesOnlyAFullWindowAndFavoursTheNewestSample) {
  Watched links;
  EXPECT_THAT(links.watch.worstLoss(), FieldsAre(kNoLossData, kNoLossData));

  links.feed(0, kUp, {99, 99, 99, 99, 99, 99, 99, 1, 2, 3, 4, 5, 6, 7, 8, /* ignored: */ 101, -1});
  // Fifteen valid samples do not fill the window, so the figure is 0; with 101 and -1 counted it
  // would be full. The sixteenth gives 436 / 16 = 27: the newest weighs 8, the eight before it 1
  // each and the 99s nothing.
  EXPECT_THAT(links.watch.worstLoss(), FieldsAre(0, 0));
  links.feed(0, kUp, {50});
  EXPECT_THAT(links.watch.worstLoss(), FieldsAre((8 * 50 + 36) / 16, 0));
}

TEST(LinkWatchTest, TakesTheWorstOfTheLinksThatAreStillHeardFrom) {
  Watched links;
  links.feed(0, kUp, std::vector(20, 30));
  advance(20s);
  links.feed(1, kDown, std::vector(20, 10));
  EXPECT_THAT(links.watch.worstLoss(), FieldsAre(30, 10));
  advance(1ms);
  EXPECT_THAT(links.watch.worstLoss(), FieldsAre(0, 10));

  // One link comes back just in time to keep its window, the other just too late.
  advance(300s);
  EXPECT_THAT(links.watch.worstLoss(), FieldsAre(kNoLossData, kNoLossData));
  // Link 0 was last heard 320.001 s ago and starts over with an unfilled window, hence the 0
  // below. Link 1 returns after exactly 320 s and keeps its 10.
  links.feed(0, kUp, {30});
  advance(19999ms);
  links.feed(1, kDown, {10});
  EXPECT_THAT(links.watch.worstLoss(), FieldsAre(0, 10));
}

TEST(LinkWatchTest, OpensASecondLinkForABurstOfLossOrForFrequentLoss) {
  // A burst is a mean of 40 over the last four samples: a sum of 159 is too little, 160 is enough,
  // and three samples decide nothing. Frequent loss is counted over eight samples, where four
  // above 40 suffice on the downlink and five are needed on the uplink.
  const struct {
    MediaLinkQos::Figure direction;
    std::vector<int32_t> losses;
    bool opens;
  } cases[] = {
      {kDown, {100, 100, 100}, false},
      {kDown, {40, 40, 40, 39}, false},
      {kDown, {40, 40, 40, 40}, true},
      {kUp, {0, 0, 60, 100}, true},
      {kDown, {41, 0, 41, 0, 41, 0, 41}, false},
      {kDown, {41, 0, 41, 0, 41, 0, 40, 0}, false},
      {kDown, {41, 0, 41, 0, 41, 0, 41, 0}, true},
      {kUp, {41, 0, 41, 0, 41, 0, 41, 0}, false},
      {kUp, {41, 0, 41, 0, 41, 0, 41, 41}, true},
  };
  for (const auto& [direction, losses, opens] : cases) {
    Watched links;
    links.feed(0, direction, losses);
    EXPECT_EQ(links.acts.size(), opens ? 1 : 0) << testing::PrintToString(losses);
  }
}

TEST(LinkWatchTest, OpensNoneWhenForbiddenOrWhenTwoAreKnown) {
  Watched forbidden({.allowed = false});
  forbidden.feed(0, kDown, std::vector(8, 100));
  EXPECT_THAT(forbidden.acts, IsEmpty());

  Watched two;
  two.feed(1, kDown, {0});
  two.feed(0, kDown, std::vector(8, 100));
  EXPECT_THAT(two.acts, IsEmpty());
}

TEST(LinkWatchTest, AGoodLinkClosesTheOtherAndMayOpenItAgain) {
  Watched links;
  links.feed(0, kDown, std::vector(8, 50));
  links.feed(0, kDown, std::vector(8, 0));  // good again, but alone so far
  links.feed(1, kDown, {20, 20, 19, 19, 19, 19, 19, 19});
  EXPECT_THAT(links.acts, ElementsAre("keep 2"));

  // This leaves one 20 among the last eight samples instead of two, and the other link, 0, is
  // closed.
  links.feed(1, kDown, {19});
  EXPECT_THAT(links.acts, ElementsAre("keep 2", "close 0"));
  // After the first 100 the last four samples sum to 157, short of 160; the second brings them to
  // 238.
  links.feed(1, kDown, {100, 100});
  EXPECT_THAT(links.acts, ElementsAre("keep 2", "close 0", "keep 2"));
}

}  // namespace
}  // namespace sorvan::test
