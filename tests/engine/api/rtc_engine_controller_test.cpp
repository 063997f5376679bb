#include <gtest/gtest.h>

#include "commons/queue/perf_counter.h"
#include "engine/api/network_reports.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_engine.h"

namespace sorvan::test {
namespace {

class ControllerTest : public testing::Test {
 protected:
  int results(const char* api, int code) { return engine.events().count(Event::apiCallExecuted, api, code); }

  std::string setProfile(const char* text, bool merge) {
    EXPECT_EQ(engine.commands().setProfile(text, merge), kOk);
    settle();
    return engine.context().getProfile().toString();
  }

  LogCapture log;
  TestEngine engine;
};

TEST_F(ControllerTest, ReportsEachCommandUnderItsName) {
  engine.stopEchoTest();
  engine.startEchoTest();
  engine.stopEchoTest();
  engine.leave();
  engine.join("lobby", 7);
  engine.join("other", 8);
  engine.leave();
  engine.send(CmdReportMessage());
  engine.send(CmdSetVideoCanvas());

  const auto result = [](const char* api, int code) { return RecordedEvent{Event::apiCallExecuted, {api, code}}; };
  EXPECT_EQ(
      engine.events().all(Event::apiCallExecuted),
      (Events{result("rtc.api.start_engine", kOk), result("rtc.api.stop_echo_test", kErrRefused),
              result("rtc.api.start_echo_test", kOk), result("rtc.api.stop_echo_test", kOk),
              result("rtc.api.leave_channel", kErrLeaveRejected), result("rtc.api.join_channel", kOk),
              result("rtc.api.join_channel", kErrJoinRejected), result("rtc.api.leave_channel", kOk),
              result("rtc.api.send_report_message", kErrInvalidArgument), result("rtc.api.set_video_canvas", kOk)}));
}

TEST_F(ControllerTest, TheVendorKeyStandsInForAMissingChannelKey) {
  TestEngine keyless({.vendorKey = ""});
  keyless.join("lobby", 7);
  EXPECT_EQ(keyless.events().count(Event::apiCallExecuted, "rtc.api.join_channel", kErrInvalidVendorKey), 1);

  engine.join("lobby", 7);
  EXPECT_TRUE(engine.call().isInCall());
}

TEST_F(ControllerTest, AnUnknownKeyWaitsWhileIdleAndIsRefusedInACall) {
  engine.set(R"({"no.such_key": 1})");
  EXPECT_EQ(engine.events().count(Event::apiCallExecuted, "no.such_key"), 0);

  engine.join("lobby", 7);
  engine.set(R"({"no.such_key": 1, "rtc.video.profile": 20})");
  EXPECT_EQ(results("no.such_key", kErrInvalidArgument), 1);
  EXPECT_EQ(engine.get("no.such_key"), "");
  EXPECT_EQ(engine.get("rtc.video.profile"), "20");
}

TEST_F(ControllerTest, ReplacesOrMergesTheProfileButKeepsItFromABrokenText) {
  EXPECT_EQ(setProfile(R"({"a":{"c":2}})", /*merge=*/true), R"({"a":{"c":2}})");
  EXPECT_EQ(setProfile(R"({"a":{"b":1}})", /*merge=*/true), R"({"a":{"c":2,"b":1}})");
  EXPECT_EQ(setProfile(R"({"d":3})", /*merge=*/false), R"({"d":3})");

  for (const bool merge : {false, true}) EXPECT_EQ(setProfile(R"({"e":)", merge), R"({"d":3})");
  EXPECT_EQ(results("rtc.api.set_profile", kErrInvalidArgument), 2);

  EXPECT_EQ(setProfile("", /*merge=*/true), R"({"d":3})");
  EXPECT_EQ(setProfile("", /*merge=*/false), "");
  EXPECT_EQ(results("rtc.api.set_profile", kOk), 5);
}

TEST_F(ControllerTest, ANewNetworkReachesTheMonitorWhole) {
  network_info_t sent = wifiNetwork();
  sent.ipv6 = "2001:db8::7";
  sent.ipv6_gateway = "2001:db8::1";
  engine.setNetwork(sent);
  EXPECT_EQ(CmdNetworkInfo::fields(engine.context().networkInfo()), CmdNetworkInfo::fields(sent));
}

TEST_F(ControllerTest, TheMonitorsReportWaitsWhileThereIsNoQueue) {
  NetworkReports reports;
  reports.forward(wifiNetwork());
  reports.sendTo(&engine.commands());
  reports.sendTo(nullptr);
  reports.forward(lanNetwork());
  settle();
  EXPECT_EQ(engine.context().networkInfo().type, kNetworkWifi);
}

TEST_F(ControllerTest, VendorMessagesGiveWayToCommandsAndGoWithTheirQueue) {
  constexpr char kDropped[] = "failed to send vendor message due to not in call";
  const auto sendThenJoin = [&] {
    engine.channel().vendorMessages().sendVendorMessage("hello", 5);
    engine.join("lobby", 7);
    engine.leave();
  };
  sendThenJoin();
  EXPECT_EQ(log.count(LogLevel::error, kDropped), 1) << "on the command queue it keeps its place before the join";

  engine.channel().openVendorQueue();
  sendThenJoin();
  EXPECT_EQ(log.count(kDropped), 1) << "on its own queue the join overtakes it";

  engine.channel().vendorMessages().sendVendorMessage("hello", 5);
  engine.channel().closeVendorQueue();
  settle();
  EXPECT_EQ(log.count(kDropped), 1);
}

TEST_F(ControllerTest, AddsItsQueuesToThePerformanceFigures) {
  engine.set("{}");
  perf_counter_data commands{.processed = 100};
  engine.call().signals().collectQueueStats.emit(commands);
  EXPECT_EQ(commands.processed, 102);

  engine.events().clear();
  perf_counter_data notifications;
  engine.call().signals().collectTaskStats.emit(notifications);
  EXPECT_GT(notifications.processed, 0);
}

TEST_F(ControllerTest, CommandsBehindTheStopFindNoCallContext) {
  engine.commands().stopService();
  engine.commands().leaveChannel();
  engine.commands().startEchoTest();
  engine.commands().stopEchoTest();
  engine.join("lobby", 7);
  for (const char* api :
       {"rtc.api.leave_channel", "rtc.api.start_echo_test", "rtc.api.stop_echo_test", "rtc.api.join_channel"}) {
    EXPECT_EQ(results(api, kErrNotInitialized), 1) << api;
  }
}

TEST_F(ControllerTest, ACallerThatIsNotAnsweredInTimeKeepsItsResult) {
  JsonWrapper result("[1]");
  EXPECT_EQ(engine.commands().getProfile(result, /*timeoutMs=*/1), -kErrTimedOut);
  settle();
  EXPECT_EQ(result.toString(), "[1]");
}

TEST_F(ControllerTest, ACanvasIsBoundAndThenRenderedByARunningMediaEngine) {
  engine.set(R"({"rtc.video.enabled":true,"rtc.video.preview":true})");
  CmdSetVideoCanvas canvas;
  canvas.uid = 7;
  canvas.view = 5'000'000'000;
  canvas.renderMode = 2;
  engine.send(canvas);

  EXPECT_EQ(mediaLibrary().calls().back(), "userManagerBindUserView(7, 5000000000, 2)");
  EXPECT_EQ(mediaLibrary().lastEngine()->calls().back(), "startRemoteRender(7)");
}

}  // namespace
}  // namespace sorvan::test
