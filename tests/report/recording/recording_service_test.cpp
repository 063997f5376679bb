#include "report/recording/recording_service.h"

#include <gmock/gmock.h>

#include "commons/hash/city_hash.h"
#include "commons/util/format.h"
#include "standins/services/local_service.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_engine.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::SizeIs;
using testing::UnorderedElementsAre;
using Outcomes = std::vector<std::string>;

constexpr uint32_t kUid = 4'000'000'007;
constexpr auto kTimeout = 10s;

constexpr char kStart[] = "rtc.api.start_recording_service";
constexpr char kStop[] = "rtc.api.stop_recording_service";
constexpr char kQuery[] = "rtc.api.query_recording_service_status";

// Every mark that a channel's name may hold, and as many of them as it may.
const std::string kMarks = " !#$%&()+,-:;<=.>?@[]^_`{|}~";
const std::string kEncodedMarks = "%20%21%23%24%25%26%28%29%2B%2C-%3A%3B%3C%3D.%3E%3F%40%5B%5D%5E_%60%7B%7C%7D~";
const std::string kChannel = kMarks + kMarks + "%%##??&&";
const std::string kEncodedChannel = kEncodedMarks + kEncodedMarks + "%25%25%23%23%3F%3F%26%26";

class RecordingServiceTest : public testing::Test {
 protected:
  RecordingServiceTest() { engine.join("lobby", kUid); }

  void moveTo(const std::string& channel) {
    engine.leave();
    engine.join(channel, kUid);
  }

  void start(const char* key = "key") { engine.set(format(R"({"%s": "%s"})", kStart, key)); }
  void stop(const char* key = "key") { engine.set(format(R"({"%s": "%s"})", kStop, key)); }
  void query() { engine.set(format(R"({"%s": true})", kQuery)); }

  void askAll() {
    start();
    stop();
    query();
  }

  // What the application has heard of recordings since it last looked: "start 0", "query 10", "status 1".
  Outcomes outcomes() {
    Outcomes heard;
    for (const RecordedEvent& event : engine.events().take()) {
      for (int code = 0; code <= kErrPending; ++code) {
        for (const auto& [api, name] : {std::pair(kStart, "start"), {kStop, "stop"}, {kQuery, "query"}}) {
          if (event.matches({Event::apiCallExecuted, {api, code}})) heard.push_back(format("%s %d", name, code));
        }
        if (event.matches({Event::recordingServiceStatus, {code}})) heard.push_back(format("status %d", code));
      }
    }
    return heard;
  }

  TestLoop loop;
  standin::LocalService services{loop};
  standin::RecordingServer& server = services.recording();
  TestEngine engine{{.settings = services.settings()}};
};

TEST_F(RecordingServiceTest, StartsQueriesAndStopsAtTheServerThatTheServiceNamedOnce) {
  ASSERT_EQ(kChannel.size(), 64);
  moveTo(kChannel);
  standin::RecordingServer named(loop, services.block().address(100));
  server.answerWith(named.authority());

  start("first");
  EXPECT_TRUE(named.isRecording(kChannel));
  query();
  stop("second");
  query();
  advance(kTimeout);

  EXPECT_THAT(outcomes(), ElementsAre("start 0", "status 1", "stop 0", "status 0"));
  const std::string vendor = std::to_string(CityHash64WithSeed(kVendorKey, sizeof kVendorKey - 1, 17));
  EXPECT_THAT(server.targets(),
              ElementsAre("/sorvan/recording/getRecordingServer?key=" + vendor + "&channelname=" + kEncodedChannel));
  const std::string user = kEncodedChannel + "/4000000007";
  EXPECT_THAT(named.targets(),
              ElementsAre("/sorvan/recording/start/" + user + "/first", "/sorvan/recording/status/" + user,
                          "/sorvan/recording/stop/" + user + "/second", "/sorvan/recording/status/" + user));
}

TEST_F(RecordingServiceTest, RefusesBadValuesAndNeedsACall) {
  engine.set(format(R"({"%s": "", "%s": 5, "%s": false})", kStart, kStop, kQuery));
  EXPECT_THAT(outcomes(), ElementsAre("start 2", "stop 2", "query 2"));

  engine.leave();
  RecordingService idle(engine.call());
  EXPECT_EQ(idle.start(""), -kErrInvalidArgument);
  EXPECT_EQ(idle.start("key"), -kErrNotReady);
  EXPECT_EQ(idle.queryStatus(), -kErrNotReady);
  settle();
  EXPECT_THAT(server.targets(), IsEmpty());
}

TEST_F(RecordingServiceTest, TheQueryAndTheLastOperationWaitForTheServersAddress) {
  engine.set(format(R"({"%s": "a", "%s": true, "%s": "b"})", kStart, kQuery, kStop));
  EXPECT_THAT(outcomes(), UnorderedElementsAre("stop 0", "status 0"));
  EXPECT_THAT(server.targets(), SizeIs(3));
}

TEST_F(RecordingServiceTest, WhatWaitsForTheAddressSharesItsFailureAndTheNextOperationAsksAgain) {
  moveTo(kChannel);
  const std::string startAndQuery = format(R"({"%s": "key", "%s": true})", kStart, kQuery);
  server.refuse(503);
  engine.set(startAndQuery);
  EXPECT_THAT(outcomes(), ElementsAre("start 1", "query 1"));

  server.answerWith("");
  engine.set(startAndQuery);
  EXPECT_THAT(outcomes(), ElementsAre("start 7", "query 7"));

  server.goSilent();
  engine.set(startAndQuery);
  advance(kTimeout - 1ms);
  EXPECT_THAT(outcomes(), IsEmpty());
  advance(1ms);
  EXPECT_THAT(outcomes(), ElementsAre("start 10", "query 10"));

  server.recover();
  stop();
  advance(kTimeout);
  EXPECT_THAT(outcomes(), ElementsAre("stop 0"));
}

TEST_F(RecordingServiceTest, EachOperationReportsARefusalOrATimeOutOnce) {
  moveTo(kChannel);
  start();
  engine.events().clear();
  server.refuse(500);
  askAll();
  EXPECT_THAT(outcomes(), ElementsAre("start 1", "stop 1", "query 1"));

  server.goSilent();
  server.clearHistory();
  askAll();
  advance(kTimeout - 1ms);
  askAll();
  EXPECT_THAT(server.targets(), SizeIs(3));
  EXPECT_THAT(outcomes(), IsEmpty());
  advance(1ms);
  EXPECT_THAT(outcomes(), ElementsAre("start 10", "stop 10", "query 10"));

  server.recover();
  server.answerWith("busy", "/status/");
  askAll();
  advance(kTimeout);
  EXPECT_THAT(outcomes(), ElementsAre("start 0", "stop 0", "status 0"));
}

TEST_F(RecordingServiceTest, SendsNothingForACallThatEndedWhileTheAddressWasOnItsWay) {
  engine.commands().setParameters(format(R"({"%s": "key"})", kStart).c_str());
  engine.leave();
  EXPECT_THAT(server.targets(), ElementsAre(HasSubstr("getRecordingServer")));
}

TEST_F(RecordingServiceTest, TheKeyIsOneSegmentOfThePathAndStaysOutOfTheLog) {
  const LogCapture log;
  start("SECRET/../x?y #é");
  EXPECT_THAT(server.targets().back(), testing::EndsWith("/4000000007/SECRET%2F..%2Fx%3Fy%20%23%C3%A9"));
  EXPECT_EQ(log.count("/4000000007/***"), 1);
  EXPECT_EQ(log.count("SECRET"), 0);

  start("..");
  EXPECT_THAT(server.targets().back(), testing::EndsWith("/4000000007/%2E%2E"));
}

TEST_F(RecordingServiceTest, AnAddressThatMakesNoUrlEndsInATimeOutWithoutShowingTheKey) {
  const LogCapture log;
  server.answerWith("<h1>Please log in</h1>\n");
  start("SECRET");
  advance(kTimeout);
  EXPECT_THAT(outcomes(), ElementsAre("start 10"));
  EXPECT_EQ(log.count("[rec-s] http failed to init"), 1);
  EXPECT_EQ(log.count("SECRET"), 0);
}

}  // namespace
}  // namespace sorvan::test
