#include "engine/api/devices/audio_device_manager.h"
#include "engine/api/devices/video_device_manager.h"
#include "tests/engine/api/scripted_engine.h"

namespace sorvan::test {
namespace {

class DeviceManagersTest : public ScriptedEngineTest {
 protected:
  DeviceManagersTest() {
    serve("rtc.addref_media_engine", "0");
    serve("rtc.delref_media_engine", "0");
  }

  int result = kErrFailed;
  char name[kDeviceTextSize] = "untouched";
  char id[kDeviceTextSize] = "untouched";
};

TEST_F(DeviceManagersTest, DropTheMediaEngineOnlyIfTheyGotIt) {
  void* manager = nullptr;
  ASSERT_EQ(engine.queryInterface(kVideoDeviceManagerId, &manager), kOk);
  static_cast<IVideoDeviceManager*>(std::exchange(manager, nullptr))->release();
  EXPECT_EQ(requests(), (Texts{"rtc.addref_media_engine?", "rtc.delref_media_engine?"}));

  serve("rtc.addref_media_engine", "-3");
  EXPECT_EQ(engine.queryInterface(kAudioDeviceManagerId, &manager), -kErrNotReady);
  EXPECT_EQ(manager, nullptr);
  EXPECT_EQ(requests(), Texts{"rtc.addref_media_engine?"});
}

TEST_F(DeviceManagersTest, ACollectionHoldsTheDevicesThatHaveAnId) {
  serve("che.audio.enum_playback", "[]");
  serve("che.audio.enum_recording", R"([[0, "a", ")" + std::string(200, 'n') + R"("], [1, "", "x"], 5, [3, "b"]])");
  serve("che.audio.set_recording_device");
  AudioDeviceManager manager(engine, result);
  EXPECT_EQ(manager.enumeratePlaybackDevices(), nullptr);

  IAudioDeviceCollection* devices = manager.enumerateRecordingDevices();
  ASSERT_NE(devices, nullptr);
  EXPECT_EQ(devices->getCount(), 2);
  EXPECT_EQ(devices->getDevice(0, name, id), kOk);
  EXPECT_EQ(name, std::string(127, 'n'));
  EXPECT_EQ(devices->getDevice(1, name, id), kOk);
  EXPECT_STREQ(name, "");
  EXPECT_STREQ(id, "b");
  for (const int index : {-1, 2}) EXPECT_EQ(devices->getDevice(index, name, id), -kErrInvalidArgument);
  EXPECT_EQ(devices->getDevice(0, nullptr, id), -kErrInvalidArgument);

  EXPECT_EQ(devices->setDevice("b"), kOk);
  EXPECT_EQ(requests().back(), R"(che.audio.set_recording_device="b")");
  devices->release();
}

TEST_F(DeviceManagersTest, AFailedReadIsReportedAndLeavesNoStaleValue) {
  AudioDeviceManager audio(engine, result);
  VideoDeviceManager video(engine, result);
  int volume = 7;
  EXPECT_EQ(audio.getPlaybackDeviceVolume(&volume), -kErrFailed);
  EXPECT_EQ(volume, 0);
  EXPECT_EQ(video.getDevice(id), -kErrFailed);
  EXPECT_EQ(video.getDevice(nullptr), -kErrInvalidArgument);

  serve("che.video.local.get_camera_id", R"("")");
  EXPECT_EQ(video.getDevice(id), kOk);
  EXPECT_STREQ(id, "untouched");
  serve("che.video.local.get_camera_id", R"("front")");
  EXPECT_EQ(video.getDevice(id), kOk);
  EXPECT_STREQ(id, "front");
}

TEST_F(DeviceManagersTest, LookADeviceUpByItsIndex) {
  VideoDeviceManager manager(engine, result);
  serve("che.video.local.get_camera_name", R"([3, "rear", "Rear camera"])");
  EXPECT_EQ(manager.describeDevice(kCameras, 3, name, id), kOk);
  EXPECT_EQ(requests().back(), "che.video.local.get_camera_name?[3]");
  EXPECT_STREQ(name, "Rear camera");
  EXPECT_STREQ(id, "rear");

  serve("che.video.local.get_camera_name", R"([3, "rear"])");
  EXPECT_EQ(manager.describeDevice(kCameras, 3, name, id), -kErrFailed);
}

TEST_F(DeviceManagersTest, ThePlaybackTestGetsItsPathWithSlashes) {
  serve("che.audio.test.start_playback_device");
  AudioDeviceManager manager(engine, result);
  requests();
  EXPECT_EQ(manager.startPlaybackDeviceTest(""), -kErrInvalidArgument);
  EXPECT_EQ(manager.startPlaybackDeviceTest(R"(sounds\a\b.wav)"), kOk);
  EXPECT_EQ(requests(), Texts{R"(che.audio.test.start_playback_device="sounds/a/b.wav")"});
}

}  // namespace
}  // namespace sorvan::test
