/*
 * Runs a whole engine against a policy server and checks when it fetches the policy documents, how
 * it caches them and when it applies them. Tests publish documents or make the server fail, call
 * start() for a new engine on the same folder, and advance the time to the next fetch or retry.
 * Fetching and applying are separate steps: a policy may reach the cache while the running engine
 * keeps its old values. The port parameter shows what is applied, cachedJson() what is stored, and
 * the server's targets what was requested.
 */
#include "report/policy/policy_service.h"

#include <optional>

#include <gmock/gmock.h>

#include "commons/hash/city_hash.h"
#include "commons/platform/system_info.h"
#include "commons/util/format.h"
#include "report/cache/cache_manager.h"
#include "standins/services/loopback_block.h"
#include "standins/services/policy_server.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_engine.h"

namespace sorvan::test {
namespace {

using testing::IsEmpty;
using testing::SizeIs;
using testing::UnorderedElementsAre;

constexpr uint8_t kOwnScramble = 0xA7;
constexpr auto kRetry = 5min;
constexpr auto kLifetime = 24h;

const std::string kGlobal = "global/default.tpf";
const std::string kIndex = "deviceType/index.tpf";
// The name is a hash of the vendor key in decimal. The key's terminating null is left out of it.
const std::string kVendor =
    "vendor/" + std::to_string(CityHash64WithSeed(kVendorKey, sizeof kVendorKey - 1, 7)) + ".tpf";
const std::string kVersion = "version/1.5.2.tpf";

// The parameter that most policies here set, and its value without one.
constexpr char kPort[] = "rtc.kav_port";
constexpr char kDefaultPort[] = "4001";

class PolicyServiceTest : public testing::Test {
 protected:
  // A new engine on the same folder.
  void start() {
    // The old engine must finish with the folder before the new one reads it, and the history is
    // cleared afterwards so that it holds requests of the new engine alone.
    engine.reset();
    server.clearHistory();
    Settings settings = silentSettings();
    settings.policy = {.address = server.host(), .port = standin::kUnprivilegedHttpPort};
    settings.policyScramble = kOwnScramble;
    engine.emplace(TestEngineOptions{.settings = settings, .folder = &folder});
  }

  // A different port is thus also a different version, without which a running engine would not
  // apply it.
  void publishPort(int port) { publishPort(port, /*version=*/port); }
  void publishPort(int port, int version) {
    server.publish(kGlobal, format(R"({"configVersion": %d, "%s": %d})", version, kPort, port));
  }

  std::string port() { return engine->get(kPort); }
  rtc::cache::Policy& cached() { return engine->context().cacheManager().document().policy; }
  // Empty when nothing is cached and also when the cached text cannot be decoded.
  std::string cachedJson() { return decodeParams(cached().params, kOwnScramble).value_or(""); }

  TestLoop loop;
  standin::LoopbackBlock block;
  standin::PolicyServer server{loop, block.address(1), kOwnScramble};
  TempFolder folder;
  // Declared last, so that it is destroyed before the folder and the server that it uses.
  std::optional<TestEngine> engine;
};

TEST_F(PolicyServiceTest, MergesFourDocumentsByPriorityAndAppliesThemAgainFromTheCache) {
  server.publish(kIndex, format(R"({"": "other.tpf", "%s": "ours.tpf"})", get_os_version_string().c_str()));
  server.publish(kGlobal, R"({"configVersion": 5, "rtc.kav_port": 1, "rtc.kavc_port": 1, "rtc.client_type": 11})");
  server.publish("deviceType/ours.tpf", R"({"configVersion": 2, "rtc.kavc_port": 2, "rtc.audio.codec": "device"})");
  server.publish(kVendor, R"({"configVersion": 7, "rtc.kav_port": 3, "rtc.audio.codec": "vendor"})");
  server.publish(kVersion, R"({"configVersion": 1, "rtc.kav_port": 4})");
  const auto values = [this] {
    return engine->get("rtc.client_type") + engine->get("rtc.kavc_port") + engine->get("rtc.audio.codec") + port();
  };

  start();
  const std::string root = "/profile/policy/";
  // Four documents are asked for by fixed names; the fifth is known only once the index has
  // arrived, where the longer key beats the empty one.
  EXPECT_THAT(server.targets(), UnorderedElementsAre(root + kIndex, root + kGlobal, root + kVendor, root + kVersion,
                                                     root + "deviceType/ours.tpf"));
  // Joined from 11 of the global document, 2 of the device's, "vendor" of the vendor's and 4 of
  // the version's: each value comes from the highest document that sets it.
  EXPECT_EQ(values(), R"(112"vendor"4)");
  EXPECT_EQ(policyVersionOf(cachedJson()), "5.2.7.1");
  EXPECT_EQ(engine->events().count(Event::apiCallExecuted, kPort), 0);
  // The engine is still running, so the policy was written when it arrived and not at shutdown.
  EXPECT_THAT(folder.read("sorvansdk.dat"), testing::HasSubstr(cached().params));

  advance(kLifetime);
  start();
  EXPECT_EQ(values(), R"(112"vendor"4)");
  // At exactly 24 hours the cached policy is still valid, and the values above came from it
  // without a request.
  EXPECT_THAT(server.targets(), IsEmpty());
}

TEST_F(PolicyServiceTest, TakesMissingDocumentsAsEmpty) {
  start();
  // Nothing is published. Without an index there is no fifth document to ask for, and the missing
  // ones add 0 to the version.
  EXPECT_THAT(server.targets(), SizeIs(4));
  EXPECT_EQ(cachedJson(), R"({"policyVersion":"0.0.0.0"})");
}

TEST_F(PolicyServiceTest, FetchesAgainOnceThePolicyHasExpiredAndAppliesOnlyANewVersion) {
  publishPort(1);
  start();
  publishPort(2);
  server.clearHistory();

  advance(kLifetime);
  EXPECT_THAT(server.targets(), IsEmpty());
  advance(1s);
  EXPECT_EQ(port(), "2");

  publishPort(3, /*version=*/2);
  advance(kLifetime + 1s);
  // The new text was fetched under an unchanged version, so the running engine keeps its value.
  // The cache took the text nevertheless, and the next start applies it.
  EXPECT_EQ(port(), "2");
  start();
  EXPECT_EQ(port(), "3");
}

TEST_F(PolicyServiceTest, AnEngineThatStartsInThePolicysLastSecondStillFetchesTheNext) {
  start();
  advance(kLifetime);
  publishPort(2);

  start();
  // The policy is still valid at the start, so nothing is fetched then. The next check comes five
  // minutes later and finds it expired.
  advance(kRetry - 1s);
  EXPECT_THAT(server.targets(), IsEmpty());
  advance(1s);
  EXPECT_EQ(port(), "2");
}

TEST_F(PolicyServiceTest, AnExpiredPolicyServesUntilTheServerAnswersOnACheapNetwork) {
  publishPort(1);
  start();
  engine.reset();
  advance(kLifetime + 1s);
  publishPort(2);
  server.goSilent();

  start();
  EXPECT_EQ(port(), "1");
  advance(kRetry);
  // Four requests at the start and four more at the first retry, while the expired policy stays in
  // force.
  EXPECT_THAT(server.targets(), SizeIs(8));

  server.recover();
  engine->setNetwork({.ipv4 = "127.0.0.1", .type = kNetwork4G});
  advance(2 * kRetry);
  // On a mobile network the retries pause, even though the server would answer again.
  EXPECT_THAT(server.targets(), SizeIs(8));

  engine->setNetwork(wifiNetwork());
  advance(kRetry);
  EXPECT_EQ(port(), "2");
}

TEST_F(PolicyServiceTest, AConfigurationFileOverridesTheCachedPolicyAndKeepsLaterOnesOut) {
  server.publish(kGlobal, R"({"rtc.kav_port": 1, "rtc.client_type": 11})");
  start();
  folder.write("sorvansdk.json", R"({"rtc.kav_port": 9})");
  publishPort(2);

  start();
  EXPECT_EQ(engine->get("rtc.client_type"), "11");
  EXPECT_EQ(port(), "9");

  advance(2 * kLifetime);
  // The later policy was fetched and cached, but the value from the configuration file stays.
  EXPECT_EQ(policyVersionOf(cachedJson()), "2.0.0.0");
  EXPECT_EQ(port(), "9");
}

TEST_F(PolicyServiceTest, APolicyThatArrivesDuringACallWaitsForTheTimerAfterIt) {
  publishPort(1);
  server.refuse(503);
  start();
  server.recover();
  advance(kRetry - 1s);
  engine->join("lobby", 7);
  advance(1s);
  // The retry falls into the call: the policy is fetched and cached but not applied.
  EXPECT_EQ(policyVersionOf(cachedJson()), "1.0.0.0");

  engine->leave();
  advance(kRetry - 1s);
  // Leaving the call does not apply the policy by itself; that waits for the next round of the
  // timer, a second later.
  EXPECT_EQ(port(), kDefaultPort);
  advance(1s);
  EXPECT_EQ(port(), "1");
}

TEST_F(PolicyServiceTest, ADamagedOrRefusedDocumentHoldsThePolicyBackWhileTheOthersKeepTheirFirstText) {
  publishPort(1);
  server.refuse(500, kIndex);
  start();
  // The other documents have already arrived with port 1. This newer text must not be mixed into
  // the same policy.
  publishPort(2);

  for (const std::string& damaged : {std::string("<html>"), standin::policyFile("{no JSON", kOwnScramble)}) {
    server.answerWith(damaged, kIndex);
    advance(kRetry);
  }
  // The index is sound now, but the document it names is an array and not an object, which holds
  // the policy back as well.
  server.publish(kIndex, R"({"": "ours.tpf"})");
  server.publish("deviceType/ours.tpf", "[1]");
  server.recover();
  advance(kRetry);
  EXPECT_EQ(cachedJson(), "");
  EXPECT_EQ(port(), kDefaultPort);

  server.publish("deviceType/ours.tpf", "{}");
  advance(kRetry);
  // Port 1 and not 2: only what had failed was requested again.
  EXPECT_EQ(port(), "1");
}

TEST_F(PolicyServiceTest, ADamagedPolicyInTheCacheChangesNothingAndIsFetchedAnew) {
  publishPort(1);
  start();
  // Changes the document in memory, which the old engine writes to the folder when start() ends
  // it.
  cached().params.back() ^= 1;
  server.refuse(503);

  start();
  EXPECT_EQ(port(), kDefaultPort);
  // The policy had not expired, but since it cannot be read, it is requested at once. The server
  // refuses, so that the default value can be seen first.
  EXPECT_THAT(server.targets(), SizeIs(4));

  server.recover();
  advance(kRetry);
  EXPECT_EQ(port(), "1");
}

TEST_F(PolicyServiceTest, CannotSetWhatIsBarredFromTheNetworkNorRecordOutsideACall) {
  server.publish(kGlobal, format(R"({"rtc.log_file": "%s", "rtc.encryption.master_key": "theirs",
                                     "che.audio.test.start_playback_device": "/dev/zero",
                                     "rtc.api.start_recording_service": "key", "rtc.kav_port": 1})",
                                 folder.path("theirs.log").c_str()));
  // The first round fetches the policy, and the second finds it in the folder, so both ways have
  // to be guarded.
  for (const char* source : {"the server", "the cache"}) {
    SCOPED_TRACE(source);
    const LogCapture log;
    start();
    EXPECT_EQ(port(), "1");
    EXPECT_EQ(engine->call().parameters().session.masterKey.value(), "");
    EXPECT_EQ(log.count(LogLevel::warning, "cannot be set from the network"), 3);
    // The request to record is not among the three refusals expected above; what matters is that
    // no recording starts while no call is joined.
    EXPECT_EQ(log.count("[rec-s] init"), 0);
  }
}

TEST_F(PolicyServiceTest, MayMuteTheMicrophoneAndTheCameraButNeverTurnThemOn) {
  server.publish(kGlobal, R"({"configVersion": 1, "rtc.audio.mute_me": true, "rtc.video.mute_me": true})");
  start();
  // A new version, as the engine would not apply the same one again. The port at its end shows
  // that the rest of a policy is applied although some of its members are refused.
  server.publish(kGlobal, R"({"configVersion": 2, "rtc.audio.mute_me": false, "rtc.video.mute_me": 0,
                              "rtc.video.enabled": true, "rtc.video.preview": true, "rtc.channel_profile": 1,
                              "che.video.local.capture": true, "che.audio.test.start_recording_device": 100,
                              "rtc.kav_port": 2})");
  // Created after the first policy, so that it counts only the refusals of the second: the two
  // attempts to unmute and the five to switch something on or change the profile.
  const LogCapture log;
  advance(kLifetime + 1s);

  EXPECT_EQ(port(), "2");
  const CallParameters& parameters = engine->call().parameters();
  EXPECT_TRUE(parameters.audio.muteMe.value());
  EXPECT_TRUE(parameters.video.muteMe.value());
  EXPECT_FALSE(parameters.video.enabled.value());
  EXPECT_FALSE(parameters.video.preview.value());
  EXPECT_EQ(log.count(LogLevel::warning, "cannot be set from the network"), 7);
}

}  // namespace
}  // namespace sorvan::test
