#include "media/packets/receive_stat_data.h"
#include "tests/media/bridge/bridge_fixture.h"

namespace sorvan::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::StartsWith;

class ChatEngineTest : public BridgeFixture {
 protected:
  // The codes of the errors since the last time.
  std::vector<int64_t> takeErrors() {
    std::vector<int64_t> codes;
    for (const RecordedEvent& error : events.all(Event::error)) codes.push_back(error.number(0));
    events.clear();
    return codes;
  }
};

TEST_F(ChatEngineTest, BringsTheLibraryUpWithWhatWasSetBeforeAndTakesItDownInOrder) {
  setParameters(R"({"rtc.channel_profile":1,"rtc.video.profile":30,"che.early":{"a": 1}})");
  loadWithVideo();
  EXPECT_THAT(libraryCalls(),
              ElementsAre("init()", "setChannelProfile(1)", "initVideo()", "setRotation(0)", "setResolution(640, 360)",
                          StartsWith("setBitrate("), "setFrameRate(15)", R"(che.early({"a":1}))"));
  EXPECT_THAT(library->value(standin::key::kProfile), testing::HasSubstr("standardVP8"));
  EXPECT_EQ(events.count(Event::mediaEngineLoadSuccess), 1);

  unload();
  EXPECT_THAT(libraryCalls(), ElementsAre("che.video.local.capture(false)", "che.video.local.render(false)",
                                          "che.video.peer.stop_all_renders(true)", "stopCall()",
                                          "che.video.local.send(true)", "terminate()", "release()"));
  EXPECT_EQ(getParameter("che.early"), "");
}

TEST_F(ChatEngineTest, EachFailureOfTheLibraryReachesTheApplicationAndLeavesACleanEnd) {
  const struct {
    const char* operation;
    int result;
    std::vector<int64_t> errors;
  } cases[] = {
      {"createChatEngine", -1, {1001}}, {"init", -1, {1001}},
      {"initVideo", -1, {16, 1001}},    {"videoEngine", -1, {16, 1001}},
      {"startCall", -1, {1002}},        {"startCapture", -1501, {1501, 16}},
      {"startCapture", -1, {1003, 16}}, {"startLocalRender", -1, {8, 16}},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.operation);
    mediaLibrary().fail(each.operation, each.result);
    loadWithVideo();
    beginCall();
    advance(2s);
    endCall();
    unload();
    EXPECT_EQ(takeErrors(), each.errors);
    EXPECT_EQ(mediaLibrary().engineCount(), 0);
    mediaLibrary().fail(each.operation, 0);
  }
}

TEST_F(ChatEngineTest, ForwardsKeysByTypeAndKeepsTheVolumeIndicationForLaterEngines) {
  load();
  library->clearCalls();
  mediaLibrary().fail("che.refused", -5);
  setParameters(R"({"che.b":true,"che.i":-3,"che.s":"x\"y","che.a":[1],"che.refused":1})",
                ParameterSource::applicationInCall);
  EXPECT_THAT(libraryCalls(), ElementsAre("che.b(true)", "che.i(-3)", R"(che.s("x\"y"))", "che.refused(1)"));
  EXPECT_EQ(events.last(Event::apiCallExecuted, "che.a").number(1), kErrFailed);
  EXPECT_EQ(events.last(Event::apiCallExecuted, "che.refused").number(1), kErrRefused);
  EXPECT_EQ(getParameter("che.video.local.get_camera_name:[1]"), R"([1,"camera-1","Stand-in rear camera"])");
  library->setValue("che.broken", "{");
  EXPECT_EQ(getParameter("che.broken"), "");

  setParameters(R"({"che.audio.volume_indication":{"interval":500},"che.i":4})");
  unload();
  load();
  EXPECT_EQ(getParameter("che.i"), "");
  beginCall();
  advance(1s);
  EXPECT_EQ(events.count(Event::audioVolumeIndication), 2);
}

TEST_F(ChatEngineTest, StartsTheCallOnceAndGivesItItsAudioOptionsEvenWithoutACamera) {
  setParameters(R"({"rtc.audio.codec":"OPUS","rtc.audio.frames_per_packet":3,"rtc.audio.interleaves_per_packet":1})");
  mediaLibrary().fail("startCapture", -1);
  loadWithVideo();
  library->clearCalls();
  beginCall();
  EXPECT_THAT(libraryCalls(), ElementsAre("startCall()", "startCapture()", R"(che.audio.codec.name("OPUS"))",
                                          "setDtx(2)", "setPacketization(3, 1)", "setMinPlayoutDelay(100)"));

  signals().linkJoined.emit(1);
  advance(4s);
  EXPECT_THAT(libraryCalls(), ElementsAre("onTick()", "onTick()"));
  EXPECT_EQ(events.count(Event::mediaEngineStartCallSuccess), 1);
}

TEST_F(ChatEngineTest, OptionsSkipWhatIsUnsetAndStopAtTheFirstFailure) {
  load();
  EXPECT_EQ(bridge().setVideoOptions({.bitrateKbps = 300}), -kErrNotInitialized);
  signals().videoEnabled.emit(true);
  library->clearCalls();

  EXPECT_EQ(bridge().setAudioOptions({.codec = "", .dtx = 1}), -kErrInvalidArgument);
  EXPECT_EQ(bridge().setAudioOptions({.framesPerPacket = 2, .maxPlayoutDelayMs = 0}), kOk);
  EXPECT_EQ(bridge().setVideoOptions({.width = 100, .bitrateKbps = 300, .fecLevel = 0}), kOk);
  EXPECT_EQ(bridge().setVideoProfile(999), -kErrNotSupported);
  EXPECT_EQ(bridge().switchVideoStream(kPeer, 3), -kErrInvalidArgument);
  EXPECT_EQ(bridge().switchVideoStream(kPeer, 1), kOk);
  mediaLibrary().fail("setCodec", -9);
  EXPECT_EQ(bridge().setVideoOptions({.codec = 0, .frameRate = 10}), -9);
  EXPECT_THAT(libraryCalls(), ElementsAre("setMaxPlayoutDelay(0)", "setBitrate(300000)",
                                          "che.video.set_send_fec_level(0)", "switchStream(77, 1)", "setCodec(0)"));
}

TEST_F(ChatEngineTest, ChoosesTheVideoCodecByItsExactName) {
  loadWithVideo();
  const std::pair<std::string, std::string> cases[] = {{"VP8", ""},   {"e264", "7"}, {"default", "6"},
                                                       {"h264", "1"}, {"evp", "6"},  {"vp8", "0"}};
  for (const auto& [name, id] : cases) {
    setParameters(R"({"rtc.video.codec":")" + name + "\"}");
    signals().videoEnabled.emit(true);
    EXPECT_EQ(library->value(standin::key::kVideoCodec), id) << name;
    signals().videoEnabled.emit(false);
  }
  EXPECT_EQ(events.count(Event::cameraReady), std::size(cases));
  EXPECT_EQ(events.count(Event::videoStopped), std::size(cases));
}

TEST_F(ChatEngineTest, APreviewKeepsTheCameraThroughTheEndOfACall) {
  std::vector<int32_t> firstFramesAfterMs;
  sigslot::has_slots receiver;
  signals().firstVideoFrame.connect(&receiver, [&](bool local, uint32_t, int32_t, int32_t, int32_t elapsedMs) {
    if (local) firstFramesAfterMs.push_back(elapsedMs);
  });
  setParameters(R"({"rtc.video.enabled":true,"rtc.video.preview":true})");
  library = mediaLibrary().lastEngine();
  advance(1s);
  beginCall();
  advance(1s);
  library->clearCalls();
  endCall();
  EXPECT_THAT(libraryCalls(),
              ElementsAre("che.video.peer.stop_all_renders(true)", "stopCall()", "che.video.local.send(true)"));
  EXPECT_THAT(firstFramesAfterMs, ElementsAre(80));
  EXPECT_EQ(events.count(Event::videoStopped), 0);

  setParameters(R"({"rtc.video.profile":10})");
  EXPECT_THAT(libraryCalls(), Contains("setResolution(320, 180)"));
  setParameters(R"({"rtc.video.preview":false})");
  EXPECT_EQ(events.count(Event::videoStopped), 1);
  EXPECT_EQ(mediaLibrary().engineCount(), 0);
}

TEST_F(ChatEngineTest, SortsTheLibrarysTroublesAndDropsEmptyNotices) {
  load();
  events.clear();
  library->observer()->onError(kErrRuntimePlayout);
  library->observer()->onError(kWarnRecordedSilence);
  library->observer()->onWarning(5);
  settle();
  library->observer()->onNotice1105("", 1, 2);
  library->observer()->onNotice1107(nullptr, 1, 2);
  library->observer()->onNotice1105("text", 1, 2);
  EXPECT_EQ(library->jitterStatistics()->onVolumeIndication(nullptr, 3, 0), -kErrInvalidArgument);
  EXPECT_EQ(library->jitterStatistics()->onVolumeIndication(nullptr, 3, 9), kOk);

  EXPECT_EQ(events.count(Event::warning, 1019), 1);
  EXPECT_EQ(events.count(Event::warning, 5), 1);
  EXPECT_EQ(events.all(Event::mediaEngineNotice1105), (Events{{Event::mediaEngineNotice1105, {"text", 1, 2}}}));
  EXPECT_EQ(events.count(Event::mediaEngineNotice1107), 0);
  EXPECT_EQ(events.all(Event::audioVolumeIndication), (Events{{Event::audioVolumeIndication, {9}}}));
  EXPECT_THAT(takeErrors(), ElementsAre(1015));
}

TEST_F(ChatEngineTest, TellsTheLibraryOfJitterAndOfUsersWhoLeft) {
  constexpr uint32_t kLargeUid = 4'000'000'000;
  loadWithVideo();
  library->clearCalls();
  signals().audioReceiveStat.emit(kLargeUid, {.j100 = 90, .j95 = 40});
  signals().userOffline.emit(kLargeUid, 0);
  EXPECT_THAT(
      libraryCalls(),
      ElementsAre(
          R"(setParameters({"audioEngine":{"jitterInfo":{"jitter":40, "uid":4000000000, "videoReceived":false}}}))",
          "che.video.peer.stop_render(-294967296)"));
}

TEST_F(ChatEngineTest, PassesOnRequestsForAKnownStreamWhileConnected) {
  std::vector<int32_t> requested;
  sigslot::has_slots receiver;
  signals().requestVideoStream.connect(&receiver, [&](uint32_t, int32_t stream) { requested.push_back(stream); });
  loadWithVideo();
  library->videoListener()->onStreamRequest(kPeer, 1);
  beginCall();
  for (const int stream : {-1, 2, 3}) library->videoListener()->onStreamRequest(kPeer, stream);
  settle();
  EXPECT_THAT(requested, ElementsAre(2));
}

}  // namespace
}  // namespace sorvan::test
