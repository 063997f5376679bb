/*
 * Checks how the happenings of a call become application events. A test plays the call's
 * components: it emits signals on the call's hub, or calls the notification directly, and compares
 * what the recorder received. What gets through depends on state that the tests change on the way:
 * whether the call is attached and connected, whether a join was already told, the quiet flag and
 * the parameters.
 */
#include <gmock/gmock.h>

#include "commons/queue/perf_counter.h"
#include "media/packets/audio_report.h"
#include "media/packets/video_stats.h"
#include "sessions/packets/kav_event.h"
#include "sessions/packets/kavc_event.h"
#include "sorvan/error_code.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_context.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;

constexpr uint32_t kUid = 42;
constexpr uint32_t kPeer = 7;

// A notification and a hub that nothing else listens to, with the test in the part of the call's components.
class NotificationTest : public testing::Test {
 protected:
  // Attaching connects the notification to the call's hub. Clearing comes last, so that events
  // raised by the setup don't show up in a test's expectations.
  NotificationTest() {
    call.setChannelName("lobby");
    call.setUid(kUid);
    call.setJoinTime(tick_ms());
    notification.attachCall(&call);
    events.clear();
  }

  void reportAudio(uint16_t loss, uint16_t delay = 0, uint16_t bufferDelay = 0) {
    PAudioReport_v4 report;
    report.peer = kPeer;
    report.loss = loss;
    report.delay = delay;
    report.bufferDelay = bufferDelay;
    hub.audioReport.emit(report);
  }

  TestContext context;
  EventRecorder& events = context.events;
  RtcEngineNotification& notification = context.engine.notification();
  // Members are initialised in the order of their declaration: the context has to exist before the
  // call can start, and the hub is read from the call.
  CallContext& call = context.startService();
  CallSignals& hub = call.signals();
};

TEST_F(NotificationTest, AJoinIsToldOnceAndARejoinCountsFromTheJoinsStart) {
  advance(300ms);
  hub.linkJoined.emit(0);
  // A second success without an interruption in between is not told again.
  hub.linkJoined.emit(1);
  notification.onConnectionInterrupted();
  // The rejoin reports 300 + 2000 = 2300 ms, counted from the join time set in the constructor and
  // not from the interruption.
  advance(2s);
  hub.linkJoined.emit(0);
  hub.linkJoined.emit(1);

  EXPECT_EQ(events.take(), (Events{{Event::joinChannelSuccess, {"lobby", kUid, 300}},
                                   {Event::connectionInterrupted},
                                   {Event::rejoinChannelSuccess, {"lobby", kUid, 2300}}}));
}

TEST_F(NotificationTest, AfterALeaveOrAResetTheNextSuccessIsAFirstJoin) {
  notification.onConnectionInterrupted();
  // Leaving also forgets the interruption; otherwise the next success would be told as a rejoin.
  notification.onLeaveChannel({});
  hub.linkJoined.emit(0);
  // Without this reset the second success would go untold, as the join has already been reported.
  notification.resetJoinState();
  hub.linkJoined.emit(0);

  EXPECT_EQ(events.count(Event::joinChannelSuccess), 2);
  EXPECT_EQ(events.count(Event::rejoinChannelSuccess), 0);
}

TEST_F(NotificationTest, UsersAreToldOncePerCallAndNotBetweenCalls) {
  const auto usersAct = [this] {
    hub.userJoined.emit(kPeer, 10);
    hub.userMuteAudio.emit(kPeer, true);
    hub.userMuteVideo.emit(kPeer, false);
    hub.userEnableVideo.emit(kPeer, true);
    hub.firstVideoFrame.emit(/*local=*/true, kUid, 640, 480, 20);
    hub.firstVideoFrame.emit(/*local=*/false, kPeer, 320, 240, 30);
    hub.userOffline.emit(kPeer, kOfflineDropped);
  };
  // Needed for the last signal: a user going offline is not told while the call is unconnected.
  call.setConnected(true);

  // The first round falls on a detached call and must be silent. The single set of events expected
  // below also shows that attaching again does not subscribe twice.
  notification.detachCall(&call);
  usersAct();
  notification.attachCall(&call);
  usersAct();

  EXPECT_EQ(events.take(), (Events{{Event::userJoined, {kPeer, 10}},
                                   {Event::userMuteAudio, {kPeer, true}},
                                   {Event::userMuteVideo, {kPeer, false}},
                                   {Event::userEnableVideo, {kPeer, true}},
                                   {Event::firstLocalVideoFrame, {640, 480, 20}},
                                   {Event::firstRemoteVideoFrame, {kPeer, 320, 240, 30}},
                                   {Event::userOffline, {kPeer, kOfflineDropped}}}));
}

TEST_F(NotificationTest, NobodyGoesOfflineWhileOurOwnLinkIsDown) {
  // The fixture never marks the call as connected, so this loss is put down to our own link.
  hub.userOffline.emit(kPeer, kOfflineDropped);
  EXPECT_EQ(events.take(), Events{});
}

TEST_F(NotificationTest, OnlyTheDirectorysFinalRefusalsAreErrors) {
  // Code 0 is no refusal and tells nothing. Of the others, 103 and 108 arrive as warnings and the
  // rest as errors.
  for (const int code : {0, 101, 102, 103, 108, 109, 110}) hub.kavcEvent.emit({.code = code});
  for (const int code : {0, 106}) hub.kavEvent.emit({.code = code});

  EXPECT_EQ(events.take(), (Events{{Event::error, {101, nullptr}},
                                   {Event::error, {102, nullptr}},
                                   {Event::warning, {103, nullptr}},
                                   {Event::warning, {108, nullptr}},
                                   {Event::error, {109, nullptr}},
                                   {Event::error, {110, nullptr}},
                                   {Event::warning, {106, nullptr}}}));
}

TEST_F(NotificationTest, TheSinkHearsEveryWarningButErrorsOnlyWhileConnected) {
  std::vector<int> codes;
  notification.setErrorCodeSink([&](int code) { codes.push_back(code); });
  // The application hears this error, which is why two are counted below, but the sink does not,
  // since the call is not yet connected.
  notification.onError(1);
  notification.onWarning(2);
  call.setConnected(true);
  notification.onError(3);
  // The sink refers to the local vector, which is destroyed before the fixture is, so it has to be
  // detached here.
  notification.setErrorCodeSink({});

  EXPECT_THAT(codes, ElementsAre(2, 3));
  EXPECT_EQ(events.count(Event::error), 2);
}

TEST_F(NotificationTest, AudioIsGradedByItsLossUntilThatIsSwitchedOff) {
  // The losses sit on both sides of each limit: 0 grades as 1, up to 10 as 2, up to 30 as 3, up to
  // 50 as 4, and 51 as 5.
  for (const auto& [loss, quality] : {std::pair{0, 1}, {1, 2}, {10, 2}, {11, 3}, {30, 3}, {31, 4}, {50, 4}, {51, 5}}) {
    // The two delays are added and cut to 16 bits: 40000 + 30000 = 70000, less 65536 leaves 4464.
    reportAudio(loss, 40000, 30000);
    EXPECT_EQ(events.take(), (Events{{Event::audioQuality, {kPeer, quality, 4464, loss}}}));
  }

  context.setParameters(R"({"rtc.audio_quality_indication":false})");
  reportAudio(0);
  EXPECT_EQ(events.count(Event::audioQuality), 0);
}

TEST_F(NotificationTest, TransportStatisticsAreToldOnlyOnRequest) {
  // The delay told is delay plus j95, 100 + 30 = 130, and the loss told is lateLost, 5. The other
  // fields have different values so that a mix-up would show.
  const simple_receive_stat_data stats{.j100 = 90, .j95 = 30, .lost = 9, .lateLost = 5, .plainLost = 2, .delay = 100};
  hub.audioReceiveStat.emit(kPeer, stats);
  EXPECT_EQ(events.take(), Events{});

  context.setParameters(R"({"rtc.transport_quality_indication":true})");
  // Drops whatever setting the parameter itself raised.
  events.clear();
  hub.audioReceiveStat.emit(kPeer, stats);
  hub.videoReceiveStat.emit(kPeer, stats);
  EXPECT_EQ(events.take(),
            (Events{{Event::audioTransportStats, {kPeer, 130, 5}}, {Event::videoTransportStats, {kPeer, 130, 5}}}));
}

TEST_F(NotificationTest, VideoStatisticsAreToldForUsAndThenForEachUser) {
  // Only the high local stream is told, as 500 and 15, with nothing added from the low one. A
  // remote user without figures still gets an event, filled with zeros.
  hub.videoStats.emit({.local = {.high = {.kbps = 500, .frameRate = 15}, .low = {.kbps = 50, .frameRate = 5}},
                       .remotes = {{.uid = 9, .rttMs = 80, .kbps = 400, .frameRate = 14, .width = 640, .height = 360},
                                   {.uid = kPeer}}});

  EXPECT_EQ(events.take(), (Events{{Event::localVideoStats, {500, 15}},
                                   {Event::remoteVideoStats, {9, 80, 640, 360, 400, 14}},
                                   {Event::remoteVideoStats, {kPeer, 0, 0, 0, 0, 0}}}));
}

TEST_F(NotificationTest, ResultsLoseTheirSignAndAreNeitherToldNorLoggedWhileQuiet) {
  const LogCapture logs;
  // The negative result is told and logged as its absolute value, 17.
  notification.onApiCallExecuted("loud", -kErrJoinRejected);
  notification.setQuiet(true);
  notification.onApiCallExecuted("quiet", kOk);

  EXPECT_EQ(events.take(), (Events{{Event::apiCallExecuted, {"loud", 17}}}));
  EXPECT_THAT(logs.lines(), ElementsAre("api call executed: loud err 17"));
}

TEST_F(NotificationTest, FourOfTheMediaLibrarysEventsReachTheApplication) {
  // Runs through 110 codes, 1000 to 1109, of which four lead to a callback; the text is not passed
  // on.
  for (int code = 1000; code < 1110; ++code) notification.onMediaEngineEvent(code, "text");

  EXPECT_EQ(events.take(), (Events{{Event::mediaEngineLoadSuccess},
                                   {Event::cameraReady},
                                   {Event::mediaEngineStartCallSuccess},
                                   {Event::videoStopped}}));
}

TEST_F(NotificationTest, WithoutAHandlerNothingIsToldOrLoggedButCodesAreStillRecorded) {
  RtcEngineNotification unheard(nullptr, /*isEx=*/true);
  int lastCode = 0;
  unheard.setErrorCodeSink([&](int code) { lastCode = code; });
  // Puts the notification without a handler in the place of the fixture's own, which would
  // otherwise tell and log the signals below.
  notification.detachCall(&call);
  unheard.attachCall(&call);
  const LogCapture logs;

  unheard.onWarning(kErrTooOften);
  unheard.onApiCallExecuted("api", kOk);
  hub.firstVideoFrame.emit(/*local=*/true, kUid, 640, 480, 20);
  hub.videoStats.emit({});
  reportAudio(0);

  EXPECT_EQ(lastCode, kErrTooOften);
  EXPECT_THAT(logs.lines(), ElementsAre());
  // False although true was passed to the constructor, because there is no handler to be extended.
  EXPECT_FALSE(unheard.isExHandler());
  perf_counter_data queue;
  EXPECT_FALSE(unheard.getQueuePerfCounter(queue));
}

}  // namespace
}  // namespace sorvan::test
