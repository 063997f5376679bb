#include "engine/context/parameters/parameter_registry.h"

#include <gmock/gmock.h>

#include "commons/util/format.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_context.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Remembers what it is offered, and answers a get with its name and the arguments.
struct Handler final : IRtcParameter {
  explicit Handler(std::string handlerName) : name(std::move(handlerName)) {}

  int set(const std::string& key, const JsonWrapper& value) override {
    // Recorded before the answer is chosen, so refused offers are listed too.
    offered.push_back(key + '=' + value.toString());
    // Runs while the registry is still in the middle of an offer, which lets a test call back into
    // it from there.
    if (onSet) onSet();
    return result;
  }

  int get(const std::string& /*key*/, const char* args, JsonWrapper& out) override {
    // A null args gives the bare name, other arguments come back in brackets: "prefixed([0]:x)".
    out = toJson(args == nullptr ? name : name + '(' + args + ')');
    return result;
  }

  std::string name;
  // Handlers refuse with a negated code, whereas the events carry it as a positive number:
  // -kErrNotSupported here is reported as kErrNotSupported.
  int result = kOk;
  std::vector<std::string> offered;
  std::function<void()> onSet;
};

class ParameterRegistryTest : public testing::Test, public TestContext {
 protected:
  // All three can serve "che.named", so a test sees from the offers which one was asked, and when.
  void registerAll() {
    registry.registerName("che.named", &named);
    registry.registerPrefix("che.", &prefixed);
    registry.setFallbackHandler(&fallback);
  }

  std::string answerTo(const std::string& keys) {
    // Starts as 7, which no handler answers, so that an answer left untouched can be told from an
    // empty object.
    JsonWrapper answer("7");
    registry.getParameters(keys, answer);
    return answer.toString();
  }

  static RecordedEvent result(const char* key, int code) { return {Event::apiCallExecuted, {key, code}}; }

  ParameterRegistry& registry = engine.getParameterRegistry();
  Handler named{"named"};
  Handler prefixed{"prefixed"};
  Handler fallback{"fallback"};
  LogCapture logs;
};

// An offer ends at the first handler that accepts. Value 1 stops at the name. Value 2 is refused
// there and taken by the fallback, so it is reported as kOk. Value 3 is refused by all three, and
// the report carries the code of the last one asked, the prefix, not the kErrInvalidArgument of
// the two before it.
TEST_F(ParameterRegistryTest, OffersAValueToItsNameThenTheFallbackThenItsPrefix) {
  registerAll();
  setParameters(R"({"che.named":1})", ParameterSource::applicationInCall);
  named.result = -kErrInvalidArgument;
  setParameters(R"({"che.named":2})", ParameterSource::applicationInCall);
  fallback.result = -kErrInvalidArgument;
  prefixed.result = -kErrNotSupported;
  setParameters(R"({"che.named":3})", ParameterSource::applicationInCall);

  EXPECT_THAT(named.offered, ElementsAre("che.named=1", "che.named=2", "che.named=3"));
  EXPECT_THAT(fallback.offered, ElementsAre("che.named=2", "che.named=3"));
  EXPECT_THAT(prefixed.offered, ElementsAre("che.named=3"));
  EXPECT_EQ(events.take(),
            (Events{result("che.named", kOk), result("che.named", kOk), result("che.named", kErrNotSupported)}));
}

// No handler exists yet when the five values arrive. Those of the application, the config file and
// the policy are kept and offered on registration. The in-call value fails at once with an event,
// and the relay's is dropped without one.
TEST_F(ParameterRegistryTest, TheSourceDecidesWhetherARefusedValueWaitsOrIsReported) {
  setParameters(R"({"che.application":1})", ParameterSource::application);
  setParameters(R"({"che.in_call":1})", ParameterSource::applicationInCall);
  setParameters(R"({"che.config":1})", ParameterSource::configFile);
  setParameters(R"({"che.policy":1})", ParameterSource::policy);
  setParameters(R"({"che.relay":1})", ParameterSource::relay);
  registry.registerPrefix("che.", &prefixed);

  EXPECT_THAT(prefixed.offered, ElementsAre("che.application=1", "che.config=1", "che.policy=1"));
  EXPECT_EQ(events.take(), Events{result("che.in_call", kErrFailed)});
  EXPECT_EQ(logs.count("[rp]"), 2);
}

// The second volume replaces the first, so 1 is never offered. Registration offers 2, which is
// refused as not ready and therefore stays. The first applyPending delivers it and the second
// finds nothing left, which makes two offers in all. The prefix "che" does not match "chedotless",
// as a dot has to follow it. Late deliveries record no event.
TEST_F(ParameterRegistryTest, TheLatestPendingValueWaitsUntilAHandlerTakesIt) {
  setParameters(R"({"che.volume":1,"chedotless":1,"rtc.other":1})");
  setParameters(R"({"che.volume":2})");

  prefixed.result = -kErrNotReady;
  registry.registerPrefix("che", &prefixed);
  prefixed.result = kOk;
  registry.applyPending("che", prefixed, /*exact=*/false);
  registry.applyPending("che", prefixed, /*exact=*/false);

  EXPECT_THAT(prefixed.offered, ElementsAre("che.volume=2", "che.volume=2"));
  EXPECT_THAT(events.take(), IsEmpty());
}

// Registering "a.number" by name leaves its pending number where it is, and the prefix registered
// later still receives it. The object has already gone to its name, so the prefix is not offered
// it again.
TEST_F(ParameterRegistryTest, ANameIsHandedAPendingObjectButNoOtherPendingValue) {
  setParameters(R"({"a.object":{"x":1},"a.number":1})");
  registry.registerName("a.object", &named);
  registry.registerName("a.number", &named);
  registry.registerPrefix("a.", &prefixed);

  EXPECT_THAT(named.offered, ElementsAre(R"(a.object={"x":1})"));
  EXPECT_THAT(prefixed.offered, ElementsAre("a.number=1"));
}

TEST_F(ParameterRegistryTest, AHandlerMaySetParametersOfItsOwn) {
  setParameters(R"({"che.a":1,"che.b":1})");
  // "x.y" has no handler and comes from the policy, so it is put among the pending values while
  // registerPrefix is still handing those out. Both waiting values must nevertheless be offered,
  // once each.
  prefixed.onSet = [&] { setParameters(R"({"x.y":1})", ParameterSource::policy); };
  registry.registerPrefix("che.", &prefixed);
  setParameters(R"({"che.c":1})");

  EXPECT_THAT(prefixed.offered, ElementsAre("che.a=1", "che.b=1", "che.c=1"));
  EXPECT_EQ(events.take(), Events{result("che.c", kOk)});
}

TEST_F(ParameterRegistryTest, IgnoresWhatIsNoObjectAndRefusesAnEmptyKey) {
  registerAll();
  // An empty text, a broken one, an array and a number. The single event expected further down
  // shows that none of these was reported either.
  for (const char* text : {"", "{", "[1]", "5"}) setParameters(text);
  EXPECT_EQ(logs.count("[rp]"), 0);

  setParameters(R"({"":1})");
  EXPECT_EQ(events.take(), Events{result("", kErrFailed)});
  EXPECT_THAT(fallback.offered, IsEmpty());
}

TEST_F(ParameterRegistryTest, KeepsTheFirstHandlerOfAName) {
  EXPECT_TRUE(registry.registerName("a.b", &named));
  EXPECT_FALSE(registry.registerName("a.b", &fallback));
  EXPECT_FALSE(registry.registerName("a.c", nullptr));
  EXPECT_FALSE(registry.registerPrefix("", &prefixed));
  // Answered by the first handler, so the refused second registration has changed nothing. Nor is
  // it kept in reserve: once the name is unregistered, nobody answers for it.
  EXPECT_EQ(getParameter("a.b"), R"("named")");

  EXPECT_TRUE(registry.unregisterName("a.b"));
  EXPECT_EQ(getParameter("a.b"), "");
}

// A key ends at its first colon and the rest are arguments: "che.device:[0]:x" asks for
// "che.device" with "[0]:x". Nothing after the colon counts as no arguments. The number and the
// empty key are skipped. Here the prefix goes before the fallback, the reverse of the order for
// setting.
TEST_F(ParameterRegistryTest, AsksOneHandlerForEachKey) {
  registerAll();
  EXPECT_EQ(answerTo(R"(["che.named:","che.device:[0]:x",5,"","rtc.id"])"),
            R"json({"che.named":"named","che.device":"prefixed([0]:x)","rtc.id":"fallback"})json");

  // A refusal is final for a get: the key is left out, although the prefix and the fallback could
  // have answered. Keys that are no array leave the answer as it was.
  named.result = -kErrNotSupported;
  EXPECT_EQ(answerTo(R"(["che.named"])"), "{}");
  EXPECT_EQ(answerTo(R"({"che.named":1})"), "7");
}

// Values are masked whether they are strings or arrays, and also where a key occurs twice. An
// ordinary neighbour such as "rtc.resend" stays readable.
TEST_F(ParameterRegistryTest, LogsNoSecret) {
  registerAll();
  setParameters(R"({"rtc.encryption.master_key":"s3cret","rtc.renew_dynamic_key":"s3cret","rtc.resend":true,)"
                R"("rtc.api.start_recording_service":["s3cret"],"rtc.api.stop_recording_service":"s3cret",)"
                R"("rtc.encryption.master_key":"s3cret"})");

  EXPECT_EQ(logs.count("s3cret"), 0);
  EXPECT_EQ(logs.count(R"([rp] {"rtc.encryption.master_key":"***","rtc.renew_dynamic_key":"***","rtc.resend":true)"),
            1);
  // Masking concerns the log alone, the handler still needs the real key.
  EXPECT_EQ(fallback.offered.front(), R"(rtc.encryption.master_key="s3cret")");
}

TEST_F(ParameterRegistryTest, TheNetworkCannotNameAFileOrTheKey) {
  const std::string parameters =
      R"({"rtc.log_file":"f","rtc.encryption.master_key":"k","che.audio.test.start_playback_device":"f",)"
      R"("che.Audio.Test.Start_Playback_Device":"f","che.harmless":1})";
  // Set once before the handlers exist and once after, so both the waiting and the direct way are
  // covered. Four of the five members are refused each time, one of them in another spelling of
  // upper and lower case, which makes 8 warnings.
  setParameters(parameters, ParameterSource::policy);
  registry.registerPrefix("che.", &prefixed);
  registry.registerPrefix("rtc.", &prefixed);
  setParameters(parameters, ParameterSource::relay);

  EXPECT_THAT(prefixed.offered, ElementsAre("che.harmless=1", "che.harmless=1"));
  EXPECT_EQ(logs.count(LogLevel::warning, "cannot be set from the network"), 8);

  // The same text from the config file passes whole, so it is the source that was refused, not the
  // keys.
  prefixed.offered.clear();
  setParameters(parameters, ParameterSource::configFile);
  EXPECT_EQ(prefixed.offered.size(), 5);
}

// A member of a policy or a relay command, as its JSON text and as a handler is offered it.
struct Member {
  // The value is put in as raw JSON, so a string has to bring its own quotes.
  std::string json() const { return format(R"({"%s":%s})", key, value); }
  // Must equal what Handler::set records, so a value has to be spelt the way its JSON is written
  // back.
  std::string offered() const { return std::string(key) + '=' + value; }

  const char* key;
  const char* value;
};

// Each spelling of a value that would turn the microphone or the camera on, or start a test of a device.
constexpr Member kTurnsOn[] = {
    {"rtc.audio.mute_me", "false"},
    {"rtc.audio.mute_me", "0"},
    {"rtc.Audio.Mute_Me", R"("true")"},
    {"rtc.video.mute_me", "0.5"},
    {"rtc.video.mute_me", "null"},
    {"rtc.video.enabled", "true"},
    {"rtc.video.enabled", "-1"},
    {"rtc.video.enabled", R"("false")"},
    {"rtc.video.capture", "true"},
    {"rtc.video.preview", "true"},
    {"rtc.channel_profile", "0"},
    {"rtc.channel_profile", "1"},
    {"che.video.local.capture", "true"},
    {"che.video.local.capture", "{}"},
    {"che.Video.Local.Send", "1"},
    {"che.audio.test.start_recording_device", "0"},
    {"che.AUDIO.TEST.START_RECORDING_DEVICE", "100"},
};

// Values that leave them off, and keys that turn nothing on.
constexpr Member kLeavesOff[] = {
    {"rtc.audio.mute_me", "true"},      {"rtc.video.mute_me", "1"},
    {"rtc.video.enabled", "false"},     {"rtc.video.enabled", "0.5"},
    {"rtc.video.capture", "0"},         {"rtc.video.preview", "false"},
    {"rtc.channel_profile", "2"},       {"che.video.local.capture", "false"},
    {"che.Video.Local.Send", "0"},      {"che.audio.test.stop_recording_device", "true"},
    {"che.video.local.render", "true"}, {"rtc.audio.mute_peers", "false"},
};

// A fraction counts as its whole part. 0.5 is therefore 0, which is refused for "mute_me", where 0
// would unmute, but passes for "enabled", where 0 means off. A string is refused even if it says
// "false". Starting a recording device is refused with 0 as well, because there the key alone does
// it.
TEST_F(ParameterRegistryTest, TheNetworkMayTurnTheMicrophoneAndTheCameraOffButNeverOn) {
  registry.registerPrefix("che.", &prefixed);
  registry.registerPrefix("rtc.", &prefixed);
  std::vector<std::string> leftOff;
  for (const Member& member : kLeavesOff) leftOff.push_back(member.offered());

  for (const ParameterSource source : {ParameterSource::policy, ParameterSource::relay}) {
    prefixed.offered.clear();
    for (const Member& member : kTurnsOn) setParameters(member.json(), source);
    for (const Member& member : kLeavesOff) setParameters(member.json(), source);
    // Compares the whole list in order, so a refused value that slipped through would show as well
    // as a permitted one that got lost.
    EXPECT_EQ(prefixed.offered, leftOff);
  }
  EXPECT_EQ(logs.count(LogLevel::warning, "cannot be set from the network"), 2 * std::ssize(kTurnsOn));

  prefixed.offered.clear();
  // With the same handlers, these sources get each of the refused values through.
  for (const ParameterSource source : {ParameterSource::application, ParameterSource::configFile}) {
    for (const Member& member : kTurnsOn) setParameters(member.json(), source);
  }
  EXPECT_EQ(prefixed.offered.size(), 2 * std::size(kTurnsOn));
}

// The policy's attempt to unmute must not replace the application's waiting mute either, or the
// microphone would go on when the handler registers. Members are judged singly: of the policy's
// three, only the one that turns sending off is kept.
TEST_F(ParameterRegistryTest, WhatTheNetworkMayNotTurnOnNeverWaitsForAHandler) {
  setParameters(R"({"rtc.audio.mute_me":true})");
  setParameters(R"({"rtc.audio.mute_me":false,"che.video.local.capture":true,"che.video.local.send":false})",
                ParameterSource::policy);
  registry.registerPrefix("rtc.", &prefixed);
  registry.registerPrefix("che.", &prefixed);

  EXPECT_THAT(prefixed.offered, ElementsAre("rtc.audio.mute_me=true", "che.video.local.send=false"));
}

}  // namespace
}  // namespace sorvan::test
