#include "engine/api/rtc_engine.h"

#include <gmock/gmock.h>

#include "engine/context/engine_context.h"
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

}  // namespace
}  // namespace sorvan::test
