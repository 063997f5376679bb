#include "engine/api/rtc_engine.h"

#include <gmock/gmock.h>

#include "engine/context/engine_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/media_pump.h"
#include "tests/support/silent_environment.h"

namespace sorvan::test {
namespace {

class RtcEngineTest : public testing::Test {
 protected:
  RtcEngineTest() { mediaLibrary().reset(); }
  ~RtcEngineTest() override { mediaLibrary().reset(); }

  // Waits for the worker, too.
  std::string profile() {
    JsonWrapper json;
    EXPECT_EQ(engine.getProfile(json), kOk);
    return json.toString();
  }

  SilentEnvironment environment;
  RtcEngine engine;
};

TEST_F(RtcEngineTest, StartsWithTheMediaLibrarysProfileOfTheDevice) {
  mediaLibrary().setDeviceProfile(R"({"audioEngine": {"qoapp": true}})");
  ASSERT_EQ(engine.initializeEx({.deviceId = "kiosk"}), kOk);
  EXPECT_EQ(profile(), R"({"audioEngine":{"qoapp":true}})");
  EXPECT_EQ(engine.getEngineContext()->deviceDescription(), "kiosk");
}

TEST_F(RtcEngineTest, AViewIsAnnouncedAndThenBoundWithAllItsBits) {
  ASSERT_EQ(engine.initialize({}), kOk);
  const VideoCanvas canvas{
      .view = reinterpret_cast<void*>(5'000'000'000), .renderMode = 2, .uid = 7, .priv = reinterpret_cast<void*>(9)};
  engine.setupRemoteVideo(canvas);
  profile();
  engine.setupLocalVideo(canvas);
  profile();
  EXPECT_THAT(
      mediaLibrary().calls(),
      testing::ElementsAre("userManagerPendingView(9, 5000000000, 7)", "userManagerBindUserView(7, 5000000000, 2)",
                           "userManagerPendingView(9, 5000000000, 0)", "userManagerBindUserView(0, 5000000000, 2)"));
}

TEST_F(RtcEngineTest, TellsTheLogOfEachCallWithItsArguments) {
  LogCapture log;
  ASSERT_EQ(engine.initialize({}), kOk);
  const auto callsToTheApi = [](std::vector<std::string> lines) {
    std::erase_if(lines, [](const std::string& line) { return !line.starts_with("API call"); });
    return lines;
  };

  const struct {
    int (*call)(RtcEngine&);
    const char* line;
  } cases[] = {
      {[](RtcEngine& e) { return e.joinChannel("", "lobby 7", nullptr, 4'000'000'001); },
       "API call to join channel 'lobby 7' uid 4000000001, SDK ver 1.5.2 build 135"},
      {[](RtcEngine& e) { return e.leaveChannel(); }, "API call to leave channel"},
      // The key is a secret: only its length shows.
      {[](RtcEngine& e) { return e.renewDynamicKey("abcde"); }, "API call to renewDynamicKey 5"},
      {[](RtcEngine& e) { return e.setChannelProfile(kChannelProfileAudience); }, "API call to setChannelProfile 2"},
      {[](RtcEngine& e) { return e.startEchoTest(); }, "API call to start echo test"},
      {[](RtcEngine& e) { return e.stopEchoTest(); }, "API call to stop echo test"},
      {[](RtcEngine& e) { return e.enableNetworkTest(); }, "API call to enable network test"},
      {[](RtcEngine& e) { return e.disableNetworkTest(); }, "API call to disable network test"},
      {[](RtcEngine& e) { return e.enableVideo(); }, "API call to enable video"},
      {[](RtcEngine& e) { return e.disableVideo(); }, "API call to disable video"},
      {[](RtcEngine& e) { return e.startPreview(); }, "API call to start preview"},
      {[](RtcEngine& e) { return e.stopPreview(); }, "API call to stop preview"},
      {[](RtcEngine& e) { return e.setVideoProfile(45); }, "API call to setVideoProfile 45"},
      {[](RtcEngine& e) { return e.setupRemoteVideo({.uid = 4'000'000'002}); },
       "API call to setupRemoteVideo uid 4000000002"},
      {[](RtcEngine& e) { return e.setupLocalVideo({.view = reinterpret_cast<void*>(0x5eed), .uid = 9}); },
       "API call to setupLocalVideo 0x5eed"},
      {[](RtcEngine& e) { return e.rate("call-9", 4, "fine"); }, "API call to rate: callId='call-9' rating=4"},
      {[](RtcEngine& e) { return e.reportCallProblem("call-9", nullptr); },
       "API call to rate: callId='call-9' rating=-1"},
      {[](RtcEngine& e) { return e.setEncryptionSecret("hidden"); }, "API call to enable built-in encryption"},
      {[](RtcEngine& e) { return e.enableVendorMessage(); }, "API call to enable vendor message"},
      {[](RtcEngine& e) { return e.disableVendorMessage(); }, "API call to disable vendor message"},
  };
  for (const auto& each : cases) {
    log.clear();
    EXPECT_EQ(each.call(engine), kOk) << each.line;
    EXPECT_EQ(callsToTheApi(log.lines(LogLevel::info)), std::vector<std::string>{each.line});
    EXPECT_EQ(callsToTheApi(log.lines()).size(), 1) << each.line << " is written at another level as well";
  }

  // The one refusal that is logged, as an error.
  log.clear();
  EXPECT_EQ(engine.reportCallProblem("", "lost"), -kErrInvalidArgument);
  EXPECT_EQ(callsToTheApi(log.lines()), std::vector<std::string>{"API call failed rate() due to callId is invalid"});
  EXPECT_EQ(log.count(LogLevel::error, "API call failed rate()"), 1);
}

}  // namespace
}  // namespace sorvan::test
