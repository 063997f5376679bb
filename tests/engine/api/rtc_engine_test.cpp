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
  using Lines = std::vector<std::string>;
  constexpr LogLevel kInfo = LogLevel::info;

  const struct {
    int (*call)(RtcEngine&);
    int result;
    LogLevel level;
    Lines lines;  // the worker repeats a few, as it carries them out
  } cases[] = {
      {[](RtcEngine& e) { return e.joinChannel("", "lobby 7", nullptr, 4'000'000'001); },
       kOk,
       kInfo,
       {"API call to join channel 'lobby 7' uid 4000000001, SDK ver 1.5.2 build 135"}},
      {[](RtcEngine& e) { return e.leaveChannel(); }, kOk, kInfo, {"API call to leave channel"}},
      // The key is a secret: only its length shows.
      {[](RtcEngine& e) { return e.renewDynamicKey("abcde"); }, kOk, kInfo, {"API call to renewDynamicKey 5"}},
      {[](RtcEngine& e) { return e.setChannelProfile(kChannelProfileAudience); },
       kOk,
       kInfo,
       {"API call to setChannelProfile 2"}},
      {[](RtcEngine& e) { return e.startEchoTest(); }, kOk, kInfo, {"API call to start echo test"}},
      {[](RtcEngine& e) { return e.stopEchoTest(); }, kOk, kInfo, {"API call to stop echo test"}},
      {[](RtcEngine& e) { return e.enableNetworkTest(); }, kOk, kInfo, {"API call to enable network test"}},
      {[](RtcEngine& e) { return e.disableNetworkTest(); }, kOk, kInfo, {"API call to disable network test"}},
      {[](RtcEngine& e) { return e.enableVideo(); },
       kOk,
       kInfo,
       {"API call to enable video", "API call to enable video"}},
      {[](RtcEngine& e) { return e.disableVideo(); },
       kOk,
       kInfo,
       {"API call to disable video", "API call to disable video"}},
      {[](RtcEngine& e) { return e.startPreview(); },
       kOk,
       kInfo,
       {"API call to start preview", "API call to start video preview"}},
      {[](RtcEngine& e) { return e.stopPreview(); },
       kOk,
       kInfo,
       {"API call to stop preview", "API call to stop video preview"}},
      {[](RtcEngine& e) { return e.setVideoProfile(45); }, kOk, kInfo, {"API call to setVideoProfile 45"}},
      {[](RtcEngine& e) { return e.setupRemoteVideo({.uid = 4'000'000'002}); },
       kOk,
       kInfo,
       {"API call to setupRemoteVideo uid 4000000002"}},
      {[](RtcEngine& e) { return e.setupLocalVideo({.view = reinterpret_cast<void*>(0x5eed), .uid = 9}); },
       kOk,
       kInfo,
       {"API call to setupLocalVideo 0x5eed"}},
      {[](RtcEngine& e) { return e.rate("call-9", 4, "fine"); },
       kOk,
       kInfo,
       {"API call to rate: callId='call-9' rating=4"}},
      {[](RtcEngine& e) { return e.reportCallProblem("call-9", nullptr); },
       kOk,
       kInfo,
       {"API call to rate: callId='call-9' rating=-1"}},
      {[](RtcEngine& e) { return e.setEncryptionSecret("hidden"); },
       kOk,
       kInfo,
       {"API call to enable built-in encryption"}},
      {[](RtcEngine& e) { return e.enableVendorMessage(); }, kOk, kInfo, {"API call to enable vendor message"}},
      {[](RtcEngine& e) { return e.disableVendorMessage(); }, kOk, kInfo, {"API call to disable vendor message"}},
      // Refusals, of which only a few are logged, as errors.
      {[](RtcEngine& e) { return e.joinChannel(nullptr, "lobby", nullptr, 1); },
       -kErrInvalidArgument,
       LogLevel::error,
       {"API call to join: Invalid vendor key"}},
      {[](RtcEngine& e) { return e.joinChannel("", "lobby/7", nullptr, 1); },
       -kErrInvalidChannelName,
       LogLevel::error,
       {"API call to join: Invalid channel name"}},
      {[](RtcEngine& e) { return e.reportCallProblem("", "lost"); },
       -kErrInvalidArgument,
       LogLevel::error,
       {"API call failed rate() due to callId is invalid"}},
      {[](RtcEngine& e) { return e.renewDynamicKey(nullptr); }, -kErrInvalidArgument, kInfo, {}},
      {[](RtcEngine& e) { return e.setChannelProfile(-1); }, -kErrInvalidArgument, kInfo, {}},
      {[](RtcEngine& e) { return e.setupRemoteVideo({}); }, -kErrInvalidArgument, kInfo, {}},
  };
  for (const auto& each : cases) {
    const std::string name = each.lines.empty() ? "a silent refusal" : each.lines.front();
    log.clear();
    EXPECT_EQ(each.call(engine), each.result) << name;
    profile();
    EXPECT_EQ(callsToTheApi(log.lines(each.level)), each.lines) << name;
    EXPECT_EQ(callsToTheApi(log.lines()).size(), each.lines.size()) << name << " is written at another level as well";
  }
}

}  // namespace
}  // namespace sorvan::test
