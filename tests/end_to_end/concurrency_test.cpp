/*
 * Puts the engine's public calls under load, first with a long burst from one thread and then with
 * many threads at once. The burst is checked through the log lines that the engine passes to its
 * handler, and the parallel calls through their results.
 */
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "sorvan/json_wrapper.h"
#include "tests/end_to_end/application.h"

namespace sorvan::test {
namespace {

using ConcurrencyTest = ApplicationTest;

// Events may be dropped when they come this fast, log lines not.
class CommandCounter : public IRtcEngineEventHandlerEx {
 public:
  void onUnusedEvent34(int /*level*/, const char* text, int length) override {
    // The count moves only when the line carries exactly the next number. After 0 to 6 the line
    // must end in 7, so one lost or swapped command stops the count for good.
    if (std::string_view(text, length).ends_with("[rp] {\"test.burst\":" + std::to_string(inOrder) + "}")) ++inOrder;
  }

  std::atomic<int> inOrder = 0;
};

TEST_F(ConcurrencyTest, ABurstOfCommandsIsCarriedOutWholeAndInOrder) {
  constexpr int kBurst = 50'000;
  CommandCounter counter;
  ASSERT_EQ(engine->initializeEx(initParams(counter, folder)), kOk);
  EXPECT_EQ(engine->enableLogCallback(true), kOk);
  int accepted = 0;
  while (accepted < kBurst && parameters->setInt("test.burst", accepted) == kOk) ++accepted;
  // This waits for the engine to finish, so every log line has arrived before the counter is read,
  // and the handler outlives its last call.
  engine.reset();

  EXPECT_EQ(accepted, kBurst);
  EXPECT_EQ(counter.inOrder, kBurst);
}

TEST_F(ConcurrencyTest, ManyThreadsMayCallAtOnce) {
  initialize();
  ASSERT_EQ(engine->joinChannel(nullptr, "lobby", nullptr, 1), kOk);
  const auto ownAnswer = [&](const std::string& key) {
    JsonWrapper answer;
    const int result = engine->getParameters(("[\"" + key + "\"]").c_str(), answer);
    // An answer meant for another thread would lack this key, so a mix-up between callers counts
    // as a failure.
    return answer.hasKey(key.c_str()) ? result : -kErrFailed;
  };
  const std::function<int()> chores[] = {
      [&] { return engine->enableVendorMessage() | engine->disableVendorMessage(); },
      [&] { return engine->sendVendorMessage("hello", 5); },
      [&] { return engine->setProfile(R"({"audioEngine":{"qoapp":true,"maxBitRateSupported":77000}})", false); },
      [&] {
        VideoProfile profile;
        return engine->queryVideoProfile(20, profile);
      },
      [&] { return engine->enableLogCallback(true) | engine->enableLogCallback(false); },
      [&] { return engine->setNetworkInfo({.ipv4 = "127.0.0.1", .type = kNetworkLan}); },
      [&] { return ownAnswer("rtc.video.profile"); },
      [&] { return ownAnswer("rtc.channel_profile"); }};

  // Declared after the chores, so the threads are joined before the functions they refer to are
  // destroyed.
  std::vector<std::jthread> threads;
  for (const auto& chore : chores) {
    threads.emplace_back([&chore] {
      // A failed assertion leaves only this lambda, so one thread stops early while the others
      // carry on.
      for (int i = 0; i < 300; ++i) ASSERT_EQ(chore(), kOk);
    });
  }
}

}  // namespace
}  // namespace sorvan::test
