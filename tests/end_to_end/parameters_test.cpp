/*
 * Sets parameters through the various ways in and reads them back: one by one, as JSON, through
 * the engine's named methods, as a profile and from a configuration file. A read that directly
 * follows a setter must already see the new value, so most checks need no waiting. Events are
 * awaited only where the report itself matters.
 */
#include <filesystem>

#include "sorvan/json_wrapper.h"
#include "tests/end_to_end/application.h"

namespace sorvan::test {
namespace {

using ParametersTest = ApplicationTest;

TEST_F(ParametersTest, GoThereAndBack) {
  initialize();
  EXPECT_EQ(parameters->setString("rtc.audio.codec", "say \"hi\""), kOk);
  EXPECT_EQ(engine->setParameters(R"({"rtc.audio.mute_me": true, "rtc.video.profile": 20})"), kOk);
  EXPECT_TRUE(executed("rtc.video.profile"));

  JsonWrapper answer;
  // The unknown key is simply left out of the answer and does not make the call fail.
  ASSERT_EQ(engine->getParameters(R"(["rtc.audio.codec", "no.such_key", "rtc.audio.mute_me"])", answer), kOk);
  EXPECT_EQ(answer.toString(), R"({"rtc.audio.codec":"say \"hi\"","rtc.audio.mute_me":true})");
  EXPECT_EQ(readInt("rtc.video.profile"), 20);
}

TEST_F(ParametersTest, TheEnginesSwitchesAreParameters) {
  initialize();
  using Switch = int (IRtcEngineEx::*)();
  // Pairs each parameter with the two methods that should switch it, as member pointers, so that
  // one loop can try them all.
  const struct {
    const char* key;
    Switch on;
    Switch off;
  } switches[] = {
      {"rtc.lastmile_test", &IRtcEngineEx::enableNetworkTest, &IRtcEngineEx::disableNetworkTest},
      {"rtc.video.enabled", &IRtcEngineEx::enableVideo, &IRtcEngineEx::disableVideo},
      {"rtc.video.preview", &IRtcEngineEx::startPreview, &IRtcEngineEx::stopPreview},
      {"rtc.transport_vendor_message", &IRtcEngineEx::enableVendorMessage, &IRtcEngineEx::disableVendorMessage}};
  for (const auto& each : switches) {
    EXPECT_EQ((*engine.*each.on)(), kOk);
    EXPECT_TRUE(readBool(each.key)) << each.key;
    EXPECT_EQ((*engine.*each.off)(), kOk);
    EXPECT_FALSE(readBool(each.key)) << each.key;
  }

  engine->setChannelProfile(kChannelProfileAudience);
  engine->setVideoProfile(10);
  EXPECT_EQ(readInt("rtc.channel_profile"), kChannelProfileAudience);
  EXPECT_EQ(readInt("rtc.video.profile"), 10);
}

TEST_F(ParametersTest, TheProfileGoesThereAndBackAndSetsTheVideoBitrate) {
  initialize();
  constexpr char kProfile[] = R"({"audioEngine":{"qoapp":true,"maxBitRateSupported":77000}})";
  // Without merging, the given profile replaces the old one, so reading it back gives exactly the
  // same text.
  ASSERT_EQ(parameters->setProfile(kProfile, /*merge=*/false), kOk);
  JsonWrapper profile;
  ASSERT_EQ(engine->getProfile(profile), kOk);
  EXPECT_EQ(profile.toString(), kProfile);

  VideoProfile video;
  ASSERT_EQ(engine->queryVideoProfile(20, video), kOk);
  // The bitrate comes from the profile set above: 77000 divided by 1000 is 77. The size belongs to
  // video profile 20, and 19 is refused as unknown.
  EXPECT_EQ(std::tie(video.width, video.height, video.bitrate), std::tuple(320, 240, 77));
  EXPECT_EQ(engine->queryVideoProfile(19, video), -kErrInvalidArgument);
}

TEST_F(ParametersTest, TheConfigurationFileIsAppliedQuietlyAtTheStart) {
  // The file has to exist before initialization, which is when it is read.
  folder.write("sorvansdk.json", R"({"rtc.video.profile": 10})");
  initialize();
  ASSERT_TRUE(executed("rtc.api.start_engine"));
  // The one report is that of the start itself. The parameter from the file takes effect without
  // an event of its own.
  EXPECT_EQ(events.count(Event::apiCallExecuted), 1);
  EXPECT_EQ(readInt("rtc.video.profile"), 10);
}

TEST_F(ParametersTest, UnlessBothFoldersAreGivenNeitherCounts) {
  const TempFolder current;
  current.write("sorvansdk.json", R"({"rtc.video.profile": 20})");
  folder.write("sorvansdk.json", R"({"rtc.video.profile": 10})");
  const auto before = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it is restored right after the
  // initialization.
  std::filesystem::current_path(current.path());
  EXPECT_EQ(engine->initializeEx({.configDir = folder.path()}), kOk);
  std::filesystem::current_path(before);

  // The value 20 comes from the current folder. The 10 in the given configuration folder is passed
  // over, because no data folder was named along with it.
  EXPECT_EQ(readInt("rtc.video.profile"), 20);
  EXPECT_TRUE(environment.dataHome.contains("Sorvan/end_to_end_tests/sorvansdk.log"));
}

}  // namespace
}  // namespace sorvan::test
