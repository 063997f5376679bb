/*
 * Checks the typed parameters of a call as seen through the engine's registry. JSON text goes in
 * by key, the parameter that owns the key accepts or refuses the value, stores it and passes it to
 * its sink, and the result comes back as an event. Further tests cover how long sinks and keys
 * live.
 */
#include "engine/context/parameters/call_parameters.h"

#include <gmock/gmock.h>

#include "tests/support/test_context.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;

class CallParametersTest : public testing::Test, public TestContext {
 protected:
  // The result that the application would hear during a call.
  int64_t set(const std::string& key, const std::string& value) {
    // The value is pasted in as raw JSON, so a string has to bring its own quotes.
    setParameters("{\"" + key + "\":" + value + '}', ParameterSource::applicationInCall);
    return events.last(Event::apiCallExecuted, key).number(1);
  }

  std::unique_ptr<CallParameters> parameters = std::make_unique<CallParameters>(engine.getParameterRegistry());
};

TEST_F(CallParametersTest, EachTypeTakesItsOwnKindOfValueAndNoOther) {
  // Accepted values may still change: 70000 is cut to 16 bits and stored as 4464, a list drops the
  // element that is no string, and the key that acts as a trigger stores nothing.
  const struct {
    const char* key;
    const char* initial;
    const char* refused;
    const char* taken;
    const char* stored;
  } cases[] = {
      {"rtc.lastmile_test", "false", "1", "true", "true"},
      {"rtc.resend", "true", "null", "false", "false"},
      {"rtc.video.profile", "30", R"("40")", "40", "40"},
      {"rtc.kav_port", "4001", "true", "70000", "4464"},
      {"rtc.audio.codec", R"("")", "5", R"("wide")", R"("wide")"},
      {"rtc.kavc_list", "[]", R"("a")", R"(["a",1,"b"])", R"(["a","b"])"},
      {"rtc.renew_dynamic_key", "", "5", R"("key")", ""},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.key);
    // The refused value goes first, so that reading the initial value next proves the refusal
    // changed nothing.
    EXPECT_EQ(set(each.key, each.refused), kErrInvalidArgument);
    EXPECT_EQ(getParameter(each.key), each.initial);
    EXPECT_EQ(set(each.key, each.taken), kOk);
    EXPECT_EQ(getParameter(each.key), each.stored);
  }
}

TEST_F(CallParametersTest, AListOnlyGrowsAndADocumentIsReplaced) {
  EXPECT_EQ(getParameter("rtc.netob"), "");
  setParameters(R"({"rtc.kav_list":["a"],"rtc.netob":{"x":1}})");
  setParameters(R"({"rtc.kav_list":["b"],"rtc.netob":{"y":2}})");

  EXPECT_THAT(parameters->connection.kavList.value(), ElementsAre("a", "b"));
  EXPECT_EQ(getParameter("rtc.netob"), R"({"y":2})");
}

TEST_F(CallParametersTest, ASinkHearsEveryAcceptedValueWhileItsHandleLives) {
  std::vector<int32_t> heard;
  SinkHandle sink = parameters->video.profile.setSink([&](int32_t id) { heard.push_back(id); });
  // Hearing 40 twice shows that an unchanged value is still passed on; the refused true is not.
  for (const char* value : {"40", "40", "true"}) set("rtc.video.profile", value);
  // Setting the value directly does not reach the sink.
  parameters->video.profile.setValue(50);
  sink.reset();
  set("rtc.video.profile", "60");

  EXPECT_THAT(heard, ElementsAre(40, 40));
}

TEST_F(CallParametersTest, AnEarlierOwnerThatGoesLeavesTheLaterSinkAttached) {
  std::vector<std::string> heard;
  auto& trigger = parameters->connection.renewDynamicKey;
  SinkHandle earlier = trigger.setSink([&](const std::string& key) { heard.push_back("earlier " + key); });
  SinkHandle later = trigger.setSink([&](const std::string& key) {
    // Detaches the sink from inside its own call, which must still be able to finish; "b" then
    // finds no sink.
    later.reset();
    heard.push_back("later " + key);
  });
  // The earlier handle no longer owns the slot, so dropping it must not remove the later sink.
  earlier.reset();
  set("rtc.renew_dynamic_key", R"("a")");
  set("rtc.renew_dynamic_key", R"("b")");

  EXPECT_THAT(heard, ElementsAre("later a"));
}

TEST_F(CallParametersTest, TheKeysAreServedExactlyWhileTheyExist) {
  parameters.reset();
  EXPECT_EQ(set("rtc.resend", "false"), kErrFailed);

  // Set while nobody serves the key; the registry keeps the value and the parameters created next
  // pick it up.
  setParameters(R"({"rtc.ice_list2":{"ice1":"127.0.0.1"}})");
  parameters = std::make_unique<CallParameters>(engine.getParameterRegistry());
  EXPECT_EQ(getParameter("rtc.ice_list2"), R"({"ice1":"127.0.0.1"})");
}

}  // namespace
}  // namespace sorvan::test
