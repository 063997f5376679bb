/*
 * Exercises an engine context through its public calls: the task contexts it owns, video profile
 * lookup with the bitrate override, host lookups and its life from construction to destruction.
 * Tests on the fixture share the engine that TestContext supplies. The others build contexts of
 * their own, because they watch the destruction or make the construction fail and then ask
 * isValid().
 */
#include "engine/context/engine_context.h"

#include <thread>

#include <gmock/gmock.h>

#include "commons/net/dns_resolver.h"
#include "engine/context/engine_profile.h"
#include "tests/support/descriptor_shortage.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_context.h"
#include "tests/support/thread_stack_size.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

class EngineContextTest : public testing::Test, public TestContext {
 protected:
  // The lookup's result is dropped, so an unknown id yields the default bitrate of -1.
  int32_t bitrateOf(int32_t id) const {
    VideoProfile profile;
    engine.getVideoProfile(id, profile);
    return profile.bitrate;
  }
};

struct Task : TaskContextBase<7> {
  Task(EngineContext& owner, std::function<void()> farewell)
      : TaskContextBase(owner), onDestroyed(std::move(farewell)) {}
  // Runs while the engine is letting go of the task, which lets a test look at the engine at that
  // moment.
  ~Task() override { onDestroyed(); }

  std::function<void()> onDestroyed;
};

TEST_F(EngineContextTest, HoldsOneTaskOfEachTypeAndForgetsItBeforeDestroyingIt) {
  int destroyed = 0;
  const auto count = [&] {
    // Holds for the replacement below too: while the first task dies, the lookup finds neither it
    // nor its successor.
    EXPECT_EQ(engine.getTaskContext<Task>(), nullptr);
    ++destroyed;
  };
  engine.addTaskContext(std::make_unique<Task>(engine, count));
  engine.addTaskContext(std::make_unique<Task>(engine, count));
  EXPECT_EQ(destroyed, 1);

  EXPECT_TRUE(engine.removeTaskContext(Task::kTypeId));
  EXPECT_EQ(destroyed, 2);
  EXPECT_FALSE(engine.removeTaskContext(Task::kTypeId));
}

TEST_F(EngineContextTest, LooksUpVideoProfiles) {
  VideoProfile profile{.codec = 9};
  // A failed lookup must leave the caller's struct untouched. Ids have gaps, so 3 and 47 are
  // unknown although 0 and 71 exist.
  for (const int32_t unknown : {-1, 3, 47, 74}) EXPECT_FALSE(engine.getVideoProfile(unknown, profile));
  EXPECT_THAT(profile, FieldsAre(9, -1, -1, -1, -1));

  ASSERT_TRUE(engine.getVideoProfile(0, profile));
  EXPECT_THAT(profile, FieldsAre(9, 160, 120, 80, 15));
  ASSERT_TRUE(engine.getVideoProfile(71, profile));
  EXPECT_THAT(profile, FieldsAre(9, 2160, 3080, 8000, 30));
}

TEST_F(EngineContextTest, TheEngineProfileCanOverrideTheirBitrate) {
  // The limit is divided by 1000 in whole numbers: 500000 gives 500, and 999 gives 0, which still
  // overrides. A negative or absent limit, or a false flag, keeps the table's 400.
  const std::pair<const char*, int32_t> cases[] = {
      {R"({"audioEngine":{"qoapp":true,"maxBitRateSupported":500000}})", 500},
      {R"({"audioEngine":{"qoapp":false,"maxBitRateSupported":500000}})", 400},
      {R"({"audioEngine":{"qoapp":true,"maxBitRateSupported":999}})", 0},
      {R"({"audioEngine":{"qoapp":true,"maxBitRateSupported":-1}})", 400},
      {R"({"audioEngine":{"qoapp":true}})", 400},
      {R"({"audioEngine":7})", 400},
      {"", 400},
  };
  for (const auto& [profile, bitrate] : cases) {
    engine.setProfile(JsonWrapper(profile));
    EXPECT_EQ(bitrateOf(30), bitrate) << profile;
  }
  // The last case left an empty profile, so both getters return the fallback passed to them.
  EXPECT_EQ(getMaxBitRateSupported(engine, 5), 5);
  EXPECT_TRUE(getQoappFlag(engine, true));
}

TEST_F(EngineContextTest, AnotherThreadLooksThemUpWhileTheEngineProfileIsReplaced) {
  constexpr int kRounds = 2000;
  std::thread application([&] {
    // A failed ASSERT leaves just this lambda, so the thread still ends and can be joined.
    for (int i = 0; i < kRounds; ++i) ASSERT_THAT(bitrateOf(30), testing::AnyOf(400, 500));
  });
  for (int i = 0; i < kRounds; ++i) {
    engine.setProfile(JsonWrapper(i % 2 == 0 ? R"({"audioEngine":{"qoapp":true,"maxBitRateSupported":500000}})" : ""));
  }
  // Destroying a thread that is still joinable would terminate the process.
  application.join();
}

TEST_F(EngineContextTest, ResolvesAHostUnlessTheHandleIsDropped) {
  std::vector<std::string> found;
  const auto collect = [&](int /*error*/, const auto& addresses) {
    found.insert(found.end(), addresses.begin(), addresses.end());
  };
  // The handle is dropped at once, so this address must never reach collect; the named handle
  // below lives past settle().
  engine.resolveHost(&found, "127.0.0.8", collect, /*useCache=*/false).reset();
  const auto lookup = engine.resolveHost(this, "127.0.0.9", collect, /*useCache=*/false);
  settle();
  EXPECT_THAT(found, ElementsAre("127.0.0.9"));
}

TEST(EngineContext, EndsARunningCallWhileAllThatTheCallUsesStillStands) {
  const TempFolder folder;
  auto engine = std::make_unique<EngineContext>(EngineContextParams{.settings = settingsWithoutServers()});
  engine->addTaskContext(std::make_unique<CallContext>(*engine, folder.path()));
  ASSERT_EQ(engine->getTaskContext<CallContext>()->startEchoTest(), kOk);

  // Capturing starts after the call does, so the line counted was logged by the destruction.
  const LogCapture logs;
  engine.reset();
  EXPECT_EQ(logs.count("***ECHO TEST END"), 1);
}

TEST(EngineContext, SaysSoWhenTheSystemHasNoRoomForItsLoop) {
  // Too few for a loop, but enough for the pipe through which a sanitizer probes memory.
  constexpr int kSpareDescriptors = 2;
  // The second run, without the shortage, shows that the shortage alone made the first context
  // invalid.
  const auto isValid = [] { return EngineContext(EngineContextParams{}).isValid(); };

  EXPECT_FALSE(withSpareDescriptors(kSpareDescriptors, isValid));
  EXPECT_TRUE(isValid());
}

TEST(EngineContext, SaysSoWhenItsEventsHaveNoThreadToArriveOn) {
  EventRecorder events;
  const ThreadStackSize noThreads(ThreadStackSize::kImpossible);
  EXPECT_FALSE(EngineContext({.eventHandler = &events}).isValid());
}

}  // namespace
}  // namespace sorvan::test
