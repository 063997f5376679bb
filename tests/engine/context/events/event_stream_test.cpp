/*
 * Checks the path of an engine event to the application's handler. The stream offers an extended
 * handler the event as an id with bytes, and then makes the typed call unless the handler consumed
 * it; a plain handler gets the typed call alone. One table of cases drives both kinds, and calls
 * made directly on a recorder serve as the expected result. The later tests put a queue and a
 * thread in between, and hold the handler inside a callback to see what is dropped, what is kept
 * and what a release stops.
 */
#include <future>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "engine/context/events/async_rtc_event_handler.h"
#include "tests/support/event_recorder.h"
#include "tests/support/hex.h"

namespace sorvan::test {
namespace {

using Raise = void (*)(IRtcEngineEventHandlerEx&);

// The processor figures at the end are not zero, so that their loss on the way can be noticed.
constexpr RtcStats kStats{1, 2, 3, 4, 5, kQualityDown, 7, 0.25, 0.5};
constexpr AudioVolumeInfo kSpeakers[] = {{7, 200}, {8, 10}};
constexpr const char* kStatsBytes = "2200 01000000 02000000 03000000 0400 0500 06000000 00000000 00000000 07000000";
constexpr bool kExOnly = true;

struct Case {
  int id;
  // Null stands for an event offered without bytes, which is expected as an empty optional and not
  // as an empty string.
  const char* payload;
  // Takes the handler interface, so one raiser can drive a stream as well as a bare recorder.
  // Being a plain function pointer, it accepts only lambdas without captures.
  Raise raise;
  bool exOnly = false;
};

// clang-format off
const Case kCases[] = {
    {101, "0a00 6d000000 02006e6f", [](auto& to) { to.onError(109, "no"); }},
    {102, "0800 ffffffff 0000", [](auto& to) { to.onWarning(-1, nullptr); }},
    {1002, nullptr, [](auto& to) { to.onMediaEngineLoadSuccess(); }, kExOnly},
    {1005, nullptr, [](auto& to) { to.onCameraReady(); }},
    {1006, nullptr, [](auto& to) { to.onMediaEngineStartCallSuccess(); }, kExOnly},
    {1007, nullptr, [](auto& to) { to.onVideoStopped(); }},
    {1101, "0b00 01 07000000 0200 0300", [](auto& to) { to.onAudioTransportStats(7, 2, 3); }, kExOnly},
    {1101, "0b00 00 07000000 0200 0300", [](auto& to) { to.onVideoTransportStats(7, 2, 3); }, kExOnly},
    {1102, "0e00 07000000 01000000 0200 0300", [](auto& to) { to.onAudioQuality(7, 1, 2, 3); }},
    {1105, "0d00 010078 01000000 02000000", [](auto& to) { to.onMediaEngineNotice1105("x", 1, 2); }},
    {1106, "0900 010078 11000000", [](auto& to) { to.onApiCallExecuted("x", 17); }},
    {1107, "0d00 010078 01000000 02000000", [](auto& to) { to.onMediaEngineNotice1107("x", 1, 2); }},
    {13001, "0e00 010078 07000000 02000000 01", [](auto& to) { to.onJoinChannelSuccess("x", 7, 2); }},
    {13001, "0e00 010078 07000000 02000000 00", [](auto& to) { to.onRejoinChannelSuccess("x", 7, 2); }},
    {13006, kStatsBytes, [](auto& to) { to.onLeaveChannel(kStats); }},
    {13007, "0600 03000000", [](auto& to) { to.onLastmileQuality(3); }},
    {13008, "0a00 07000000 01000000", [](auto& to) { to.onUserOffline(7, 1); }},
    {13013, "0a00 07000000 dc050000", [](auto& to) { to.onUserJoined(7, 1500); }},
    {13014, "0700 07000000 01", [](auto& to) { to.onUserMuteAudio(7, true); }},
    {13015, "0700 07000000 00", [](auto& to) { to.onUserMuteVideo(7, false); }},
    {13016, "0700 07000000 01", [](auto& to) { to.onUserEnableVideo(7, true); }},
    {14000, "0600 02007800", [](auto& to) { to.onDataEvent14000("x", 2); }, kExOnly},
    {14001, "1800 09000000 0200 07000000 c8000000 08000000 0a000000",
     [](auto& to) { to.onAudioVolumeIndication(kSpeakers, 2, 9); }},
    {14002, "1200 07000000 01000000 02000000 03000000", [](auto& to) { to.onFirstRemoteVideoFrame(7, 1, 2, 3); }},
    {14003, "0a00 01000000 02000000", [](auto& to) { to.onLocalVideoStats({1, 2}); }},
    {14004, "1a00 07000000 01000000 02000000 03000000 04000000 05000000",
     [](auto& to) { to.onRemoteVideoStats({7, 1, 2, 3, 4, 5}); }},
    {14005, "0e00 01000000 02000000 03000000", [](auto& to) { to.onFirstLocalVideoFrame(1, 2, 3); }},
    {14007, "1200 07000000 01000000 02000000 03000000", [](auto& to) { to.onFirstRemoteVideoDecoded(7, 1, 2, 3); }},
    {14008, nullptr, [](auto& to) { to.onConnectionLost(); }},
    {14009, "0b00 07000000 0300610062", [](auto& to) { to.onVendorMessage(7, "a\0b", 3); }, kExOnly},
    {14010, nullptr, [](auto& to) { to.onConnectionInterrupted(); }},
    {14011, "0600 02000000", [](auto& to) { to.onRecordingServiceStatus(2); }},
};
// clang-format on

// What a handler would have been told with no stream in between.
Events toldDirectly(Raise raise) {
  EventRecorder application;
  raise(application);
  return application.take();
}

TEST(EventStreamTest, AnExtendedHandlerIsOfferedTheBytesAndThenCalled) {
  for (const Case& each : kCases) {
    SCOPED_TRACE(each.id);
    // A new recorder for each row keeps ids that occur twice, such as 13001 for a join and a
    // rejoin, from mixing their payloads.
    EventRecorder application;
    StreamRtcEventHandler stream(&application, /*isEx=*/true);
    each.raise(stream);

    const auto payload = each.payload != nullptr ? std::optional(fromHex(each.payload)) : std::nullopt;
    // Comparing the whole vector also demands that the bytes were offered exactly once.
    EXPECT_EQ(application.payloads(each.id), std::vector{payload});
    EXPECT_EQ(application.take(), toldDirectly(each.raise));
  }
}

TEST(EventStreamTest, APlainHandlerGetsNoBytesAndNoExtendedEvents) {
  for (const Case& each : kCases) {
    SCOPED_TRACE(each.id);
    EventRecorder application;
    StreamRtcEventHandler stream(&application, /*isEx=*/false);
    each.raise(stream);

    EXPECT_TRUE(application.payloads(each.id).empty());
    EXPECT_EQ(application.take(), each.exOnly ? Events{} : toldDirectly(each.raise));
  }
}

TEST(EventStreamTest, CallStatisticsLoseTheProcessorFiguresAndAreFollowedByTheirQuality) {
  EventRecorder application;
  // One call makes two events: the statistics, then the quality taken out of them.
  StreamRtcEventHandler(&application, /*isEx=*/true).onRtcStats(kStats);

  EXPECT_EQ(application.payloads(13010).at(0), fromHex(kStatsBytes));
  const Events events = application.take();
  ASSERT_EQ(events, (Events{{Event::rtcStats}, {Event::lastmileQuality, {kQualityDown}}}));
  const RtcStats& stats = events[0].stats;
  // The comparison above names no figures, so they are checked here. The quality is left out
  // because it has its own event.
  EXPECT_EQ(std::tie(stats.duration, stats.txBytes, stats.rxBytes, stats.txKbps, stats.rxKbps, stats.userCount),
            std::tuple(1U, 2U, 3U, 4, 5, 7U));
  EXPECT_EQ(stats.cpuApp + stats.cpuTotal, 0);
}

TEST(EventStreamTest, AConsumedEventEndsInNoOtherCall) {
  struct Consumer : EventRecorder {
    // Returning true consumes the event, which must suppress the statistics and also the quality
    // that would follow them.
    bool onEvent(int, std::string*) override { return true; }
  } application;
  StreamRtcEventHandler(&application, /*isEx=*/true).onRtcStats(kStats);
  EXPECT_EQ(application.take(), Events{});
}

TEST(EventStreamTest, WhatIsEmptyArrivesAsNullOrNotAtAll) {
  struct Application : EventRecorder {
    void onAudioVolumeIndication(const AudioVolumeInfo* speakers, unsigned count, int totalVolume) override {
      EXPECT_EQ(speakers, nullptr);
      EventRecorder::onAudioVolumeIndication(speakers, count, totalVolume);
    }
  } application;
  StreamRtcEventHandler stream(&application, /*isEx=*/true);

  // Three kinds of emptiness: an empty description arrives as a null pointer, a missing speaker
  // array leaves just the total of 40 despite its count of 3, and data of length 0 is not told at
  // all.
  stream.onError(1, "");
  stream.onAudioVolumeIndication(nullptr, 3, 40);
  stream.onDataEvent14000("x", 0);
  EXPECT_EQ(application.take(), (Events{{Event::error, {1, nullptr}}, {Event::audioVolumeIndication, {40}}}));
}

TEST(EventStreamTest, OnlyKnownAndWholeEventsAreAccepted) {
  EventRecorder application;
  StreamRtcEventHandler stream(&application, /*isEx=*/false);
  // Ends after the first number, while the user-joined row in kCases carries two.
  std::string cutShort = fromHex("0a00 07000000");

  // The result says whether the id is known and the payload whole, not whether a callback was
  // made: these two ids are accepted, yet nothing is recorded.
  EXPECT_TRUE(stream.onEvent(100, nullptr));
  EXPECT_TRUE(stream.onEvent(1104, nullptr));
  EXPECT_FALSE(stream.onEvent(14006, nullptr));
  EXPECT_FALSE(stream.onEvent(kEventUserJoined, &cutShort));
  // With no handler, even a known event that needs no bytes is refused.
  EXPECT_FALSE(StreamRtcEventHandler(nullptr, false).onEvent(kEventCameraReady, nullptr));
  EXPECT_EQ(application.take(), Events{});
}

// Stays inside onRtcStats() until it is let go.
class SlowApplication : public EventRecorder {
 public:
  // Good for one call per object, because a promise hands out its future once and a second
  // get_future() throws.
  void onRtcStats(const RtcStats& stats) override {
    // Built on the first call in the delivery thread and destroyed when that thread exits, which
    // is how the thread's end becomes visible to the test.
    thread_local ThreadEnd threadEnd{threadEnded_};
    // Recorded before the wait, so a test can see the event while the thread is still held in
    // here.
    EventRecorder::onRtcStats(stats);
    letGo_.get_future().wait();
  }

  void letGo() { letGo_.set_value(); }
  void waitForThreadToEnd() { threadEnded_->get_future().wait(); }

 private:
  struct ThreadEnd {
    // Shared, so that the promise survives until set_value() has returned, even if the waiting
    // test has already destroyed the application.
    std::shared_ptr<std::promise<void>> ended;
    ~ThreadEnd() { ended->set_value(); }
  };

  std::promise<void> letGo_;
  std::shared_ptr<std::promise<void>> threadEnded_ = std::make_shared<std::promise<void>>();
};

// Starts each test with the delivery thread held inside the first callback, so whatever is raised
// next stays queued until letGo().
class AsyncEventTest : public testing::Test {
 protected:
  void SetUp() override {
    stream_->onRtcStats(kStats);
    ASSERT_TRUE(application_.waitFor(Event::rtcStats));
  }

  // Declared before the stream that points to it, and therefore destroyed after it.
  SlowApplication application_;
  std::unique_ptr<AsyncRtcEventHandler> stream_ = std::make_unique<AsyncRtcEventHandler>(&application_, true);
};

TEST_F(AsyncEventTest, AStalledHandlerCostsTheOldestEventsAndNeverBlocksTheEngine) {
  // The handler is still held, so this loop would hang if raising an event waited for room in the
  // queue.
  for (uint32_t uid = 1; uid <= 1003; ++uid) stream_->onUserJoined(uid, 0);
  perf_counter_data queue;
  ASSERT_TRUE(stream_->getPerfCounter(queue));
  // Of 1003 events 1001 remain: uids 1 and 2 were dropped, and 3 is the first one heard below.
  EXPECT_EQ(queue.queued, 1001U);

  application_.letGo();
  ASSERT_TRUE(application_.waitFor(Event::userJoined, 1003));
  EXPECT_EQ(application_.all(Event::userJoined).front().number(0), 3);
  // Destroying the stream does not wait for its thread, so the thread has to end here, before
  // application_ goes.
  stream_->stop(/*wait=*/true);
}

TEST_F(AsyncEventTest, NoCallBeginsAfterAReleaseThatDidNotWait) {
  stream_->onConnectionLost();
  // Must return while the callback is still held, since letGo() comes only afterwards; waiting
  // here would be a deadlock.
  stream_.reset();

  application_.letGo();
  // Once the thread has ended, no late event can slip in after take().
  application_.waitForThreadToEnd();
  // Not even the quality that belongs to the event under way.
  EXPECT_EQ(application_.take(), Events{{Event::rtcStats}});
}

TEST(AsyncEventStreamTest, EventsFromSeveralThreadsKeepEachThreadsOrder) {
  constexpr int kEach = 200;
  EventRecorder application;
  AsyncRtcEventHandler stream(&application, /*isEx=*/true);
  const auto raiseAs = [&](const char* name) {
    for (int i = 0; i < kEach; ++i) stream.onMediaEngineNotice1105(name, i, 0);
  };
  // A jthread joins in its destructor. Both are declared after the stream, so they finish before
  // it goes, even when an ASSERT leaves the test early.
  const std::jthread audio(raiseAs, "audio");
  const std::jthread video(raiseAs, "video");

  // Waits for 400 events in all, fewer than the 1001 seen queued in the stalled test, so none is
  // dropped.
  ASSERT_TRUE(application.waitFor(2 * kEach, Event::mediaEngineNotice1105));
  for (const char* name : {"audio", "video"}) {
    const Events events = application.all(Event::mediaEngineNotice1105, name);
    // Order is checked within each name only; how the two threads interleave is left open.
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(events.at(i).number(1), i);
  }
  stream.stop(/*wait=*/true);
}

}  // namespace
}  // namespace sorvan::test
