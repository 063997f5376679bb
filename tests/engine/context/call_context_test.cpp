#include "engine/context/call_context.h"

#include <gmock/gmock.h>

#include "tests/support/log_capture.h"
#include "tests/support/test_context.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class CallContextTest : public testing::Test, public TestContext {
 protected:
  CallContextTest() { startService(); }

  void restartWithConfigFile(std::string_view text) {
    stopService();
    folder.write("sorvansdk.json", text);
    startService();
  }

  void expectRefusal(int code, const std::function<int()>& request) {
    const CallState state = call().state();
    const std::string sessionId = call().sessionId();
    events.clear();
    EXPECT_EQ(request(), -code);
    EXPECT_EQ(events.count(Event::error, code), 1);
    EXPECT_EQ(call().state(), state);
    EXPECT_EQ(call().sessionId(), sessionId);
  }

  // The count after each change so far.
  std::vector<int> mediaEngineRefs() const {
    constexpr std::string_view kLead = "Ref of media engine, ref=";
    std::vector<int> counts;
    for (const std::string& line : logs.lines()) {
      const size_t at = line.find(kLead);
      if (at != std::string::npos) counts.push_back(std::stoi(line.substr(at + kLead.size())));
    }
    return counts;
  }

  void setPreview(bool on) { setParameters(on ? R"({"rtc.video.preview":true})" : R"({"rtc.video.preview":false})"); }

  LogCapture logs;
};

TEST_F(CallContextTest, AJoinBeginsASessionAndTheLeaveForgetsIt) {
  ASSERT_EQ(join("lobby", 42, "the channel key"), kOk);
  const std::string sessionId = call().sessionId();
  EXPECT_THAT(sessionId, testing::MatchesRegex("[0-9A-F]{32}"));
  EXPECT_EQ(getParameter("rtc.call_id"), '"' + sessionId + '"');
  EXPECT_EQ(call().uid(), 42);
  EXPECT_EQ(call().joinTime(), tick_ms());
  EXPECT_EQ(logs.count("***CALL BEGIN: key:'01******89' cname:'lobby' info:'' sid:'" + sessionId), 1);
  EXPECT_EQ(logs.count("the channel key"), 0);

  call().setCid(7);
  call().setCountry(kCountryChina);
  ASSERT_EQ(leave(), kOk);
  EXPECT_TRUE(call().isIdle());
  EXPECT_EQ(getParameter("rtc.call_id"), R"("")");
  EXPECT_EQ(call().cid(), 0);
  EXPECT_EQ(call().country(), kCountryUnknown);
  EXPECT_EQ(logs.count(LogLevel::warning, "leaving channel that was not joined yet"), 1);

  ASSERT_EQ(join(), kOk);
  EXPECT_NE(call().sessionId(), sessionId);
}

TEST_F(CallContextTest, RefusesWhatItsStateDoesNotAllow) {
  expectRefusal(kErrInvalidVendorKey, [&] { return join("lobby", 0, ""); });
  expectRefusal(kErrInvalidChannelName, [&] { return join(""); });
  expectRefusal(kErrLeaveRejected, [&] { return leave(); });
  expectRefusal(kErrRefused, [&] { return call().stopEchoTest(); });
  EXPECT_EQ(call().stop(), -kErrInvalidArgument);

  ASSERT_EQ(join(), kOk);
  expectRefusal(kErrJoinRejected, [&] { return join("another"); });
  expectRefusal(kErrRefused, [&] { return call().startEchoTest(); });
  expectRefusal(kErrRefused, [&] { return call().stopEchoTest(); });
  ASSERT_EQ(call().stop(), kOk);

  ASSERT_EQ(call().startEchoTest(), kOk);
  EXPECT_FALSE(call().hasJoinCommand());
  expectRefusal(kErrJoinRejected, [&] { return join(); });
  expectRefusal(kErrLeaveRejected, [&] { return leave(); });
  EXPECT_EQ(call().stop(), kOk);
  EXPECT_EQ(logs.count("***ECHO TEST END"), 1);
}

TEST_F(CallContextTest, AnEchoTestIsJoinedInTheTimeSinceItStarted) {
  advance(24h);
  ASSERT_EQ(call().startEchoTest(), kOk);
  advance(250ms);
  call().signals().linkJoined.emit(0);
  EXPECT_EQ(events.count(Event::joinChannelSuccess, "", 0, 250), 1);
}

TEST_F(CallContextTest, ItsDestructionLeavesTheCallAndTheRegistry) {
  join();
  stopService();
  EXPECT_EQ(logs.count("***CALL END"), 1);
  EXPECT_EQ(getParameter("rtc.call_id"), "");
}

TEST_F(CallContextTest, MutesAndTheKeyLastForOneCall) {
  setParameters(R"({"rtc.audio.mute_me":true,"rtc.audio.mute_peers":true,"rtc.video.mute_me":true,)"
                R"("rtc.video.mute_peers":true,"rtc.encryption.master_key":"k","rtc.audio.dtx":0})");
  join();
  EXPECT_TRUE(call().isPacketProcessingEnabled());
  leave();

  EXPECT_FALSE(call().isPacketProcessingEnabled());
  for (const char* key : {"rtc.audio.mute_me", "rtc.audio.mute_peers", "rtc.video.mute_me", "rtc.video.mute_peers"}) {
    EXPECT_EQ(getParameter(key), "false") << key;
  }
  EXPECT_EQ(getParameter("rtc.audio.dtx"), "0");
}

TEST_F(CallContextTest, AnAudienceEntersEveryCallMuted) {
  setParameters(R"({"rtc.channel_profile":2})");
  EXPECT_EQ(getParameter("rtc.audio.min_playout_delay"), "2000");
  join();
  leave();
  join();
  EXPECT_TRUE(call().parameters().audio.muteMe.value());
  EXPECT_TRUE(call().parameters().video.muteMe.value());
}

TEST_F(CallContextTest, TheChannelProfileEditsOnlyItsOwnMembersOfTheEngineProfile) {
  const auto profileAfter = [&](int channelProfile) {
    setParameters(R"({"rtc.channel_profile":)" + std::to_string(channelProfile) + '}');
    return engine.getProfile().toString();
  };
  EXPECT_EQ(profileAfter(2), R"({"audioEngine":{"standardVP8":true,"videoCodecIndex":0,"receiveMode":true}})");
  EXPECT_EQ(profileAfter(7), R"({"audioEngine":{"standardVP8":true,"videoCodecIndex":0,"receiveMode":true}})");
  EXPECT_FALSE(call().isLiveBroadcasting());
  EXPECT_EQ(profileAfter(0), "");
  EXPECT_EQ(getParameter("rtc.audio.mute_me"), "false");

  engine.setProfile(JsonWrapper(R"({"audioEngine":{"own":1}})"));
  EXPECT_EQ(profileAfter(1), R"({"audioEngine":{"own":1,"standardVP8":true,"videoCodecIndex":0,"receiveMode":false}})");
  EXPECT_EQ(profileAfter(0), R"({"audioEngine":{"own":1}})");
}

TEST_F(CallContextTest, ABorrowedMediaEngineOutlastsTheCall) {
  getParameter("rtc.addref_media_engine");
  join();
  leave();
  getParameter("rtc.delref_media_engine");
  getParameter("rtc.delref_media_engine");
  join();
  EXPECT_THAT(mediaEngineRefs(), ElementsAre(1, 2, 1, 0, -1, 1));
}

TEST_F(CallContextTest, NobodyReleasesAnothersMediaEngine) {
  getParameter("rtc.addref_media_engine");
  setPreview(false);
  EXPECT_THAT(mediaEngineRefs(), ElementsAre(1));

  setPreview(true);
  setPreview(true);
  join();
  for (int i = 0; i < 3; ++i) getParameter("rtc.delref_media_engine");
  EXPECT_THAT(mediaEngineRefs(), ElementsAre(1, 2, 3, 2));

  leave();
  setPreview(false);
  EXPECT_THAT(mediaEngineRefs(), ElementsAre(1, 2, 3, 2, 1, 0));
}

TEST_F(CallContextTest, VideoIsAnnouncedOnlyToAPreviewOrACall) {
  std::vector<bool> announced;
  sigslot::has_slots listener;
  call().signals().videoEnabled.connect(&listener, [&](bool enabled) { announced.push_back(enabled); });
  setParameters(R"({"rtc.video.enabled":true})");
  EXPECT_EQ(events.count(Event::apiCallExecuted, "rtc.api.enable_video", kOk), 1);
  EXPECT_THAT(announced, IsEmpty());

  setPreview(true);
  setParameters(R"({"rtc.video.enabled":false})");
  setPreview(false);
  EXPECT_THAT(announced, ElementsAre(true, false));

  join();
  setParameters(R"({"rtc.video.enabled":true})");
  EXPECT_THAT(announced, ElementsAre(true, false, true));
}

TEST_F(CallContextTest, ACallRefusesThePreviewAndTheLastMileTest) {
  join();
  setParameters(R"({"rtc.video.preview":true,"rtc.lastmile_test":true})");

  EXPECT_EQ(events.count(Event::apiCallExecuted, "rtc.api.start_preview"), 0);
  EXPECT_EQ(logs.count(LogLevel::error, "failed to start video preview"), 1);
  EXPECT_THAT(mediaEngineRefs(), ElementsAre(1));
  EXPECT_EQ(events.count(Event::apiCallExecuted, "rtc.api.enable_network_test", kErrNotReady), 1);
}

TEST_F(CallContextTest, ReportsWhetherAVideoProfileExists) {
  setParameters(R"({"rtc.video.profile":47})");
  EXPECT_EQ(events.last(Event::apiCallExecuted, "rtc.api.set_video_profile").number(1), kErrInvalidArgument);
  setParameters(R"({"rtc.video.profile":46})");
  EXPECT_EQ(events.last(Event::apiCallExecuted, "rtc.api.set_video_profile").number(1), kOk);
}

TEST_F(CallContextTest, PassesOnWellFormedRequestsForAnotherStream) {
  std::vector<std::pair<uint32_t, int32_t>> requested;
  sigslot::has_slots listener;
  call().signals().requestVideoStream.connect(
      &listener, [&](uint32_t uid, int32_t stream) { requested.emplace_back(uid, stream); });
  for (const std::string request : {R"({"uid":0,"stream":1})", R"({"uid":5,"stream":4})", R"({"uid":5})", "[5,1]",
                                    R"({"uid":5,"stream":"1"})", R"({"uid":4000000000,"stream":3})"}) {
    setParameters(R"({"rtc.video.request_stream":)" + request + '}', ParameterSource::applicationInCall);
  }
  EXPECT_THAT(requested, ElementsAre(testing::Pair(4000000000, 3)));
  EXPECT_EQ(events.count(Event::apiCallExecuted, "rtc.video.request_stream", kErrInvalidArgument), 5);
}

TEST_F(CallContextTest, AppliesTheConfigurationFileQuietly) {
  restartWithConfigFile(R"({"rtc.video.enabled":true,"rtc.channel_profile":1,"rtc.log_filter":4})");

  EXPECT_TRUE(call().parameters().video.enabled.value());
  EXPECT_TRUE(engine.getProfile().hasKey("audioEngine"));
  EXPECT_FALSE(is_log_enabled(LogLevel::info));
  EXPECT_THAT(events.take(), IsEmpty());
}

TEST_F(CallContextTest, TakesTheLowBitsOfALogFilter) {
  const struct {
    const char* number;
    uint32_t filter;
  } cases[] = {
      {"-1", 0xFFFFFFFF}, {"4294967295", 0xFFFFFFFF}, {"4294967311", 0x0F}, {"2063", 0x80F}, {"-2", 0xFFFFFFFE}};
  for (const auto& each : cases) {
    setParameters(std::string(R"({"rtc.log_filter":)") + each.number + '}');
    EXPECT_EQ(log_filter.load(), each.filter) << each.number;
  }
  for (const char* refused : {R"("15")", "1e999", "-1e999"}) {
    setParameters(std::string(R"({"rtc.log_filter":)") + refused + '}');
    EXPECT_EQ(log_filter.load(), 0xFFFFFFFE) << refused;
  }
}

TEST_F(CallContextTest, TheServersClockRunsOnFromItsLastAnswer) {
  call().setServerTime(1000, tick_ms());
  join();
  advance(250ms);
  leave();
  EXPECT_EQ(call().serverTime(), 1000);
  EXPECT_EQ(call().serverTimeNow(), 1250);
}

TEST_F(CallContextTest, PrefersIpv6OnlyWhereThereIsNothingElse) {
  network_info_t network{.ipv4 = "192.0.2.7", .ipv6 = "2001:db8::7", .type = kNetworkWifi};
  engine.getNetworkMonitor().updateNetworkInfo(network);
  EXPECT_EQ(call().preferredAddressFamily(), AF_INET6);
  EXPECT_EQ(call().getNetworkType(), kNetworkWifi);

  network.ipv4_gateway = "192.0.2.1";
  engine.getNetworkMonitor().updateNetworkInfo(network);
  EXPECT_TRUE(call().isIpv4Preferred());
}

}  // namespace
}  // namespace sorvan::test
