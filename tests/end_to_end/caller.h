// Whole calls on the real clock: engines of the built library, and the stand-in service on a thread of its own.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "standins/media_engine/keys.h"
#include "standins/services/service_thread.h"
#include "tests/end_to_end/application.h"
#include "tests/support/cast.h"
#include "tests/support/patience.h"

namespace sorvan::test {

// For what raises no event. False when `condition` does not come to hold within kPatience.
[[nodiscard]] inline bool eventually(const std::function<bool()>& condition) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// An initialized engine with video and messages switched on.
template <class Handler = EventRecorder>
struct Caller {
  // Without a `dataDir` it has a folder of its own.
  explicit Caller(uint32_t userId, const std::string& dataDir = "") : uid(userId) {
    RtcEngineInitParamsEx params = initParams(events, folder);
    if (!dataDir.empty()) params.dataDir = dataDir;
    EXPECT_EQ(engine->initializeEx(params), kOk);
    EXPECT_EQ(engine->enableVideo(), kOk);
    EXPECT_EQ(engine->enableVendorMessage(), kOk);
  }

  void join() { EXPECT_EQ(engine->joinChannel(nullptr, kChannel, nullptr, uid), kOk); }
  void say(const std::string& message) { EXPECT_EQ(engine->sendVendorMessage(message.data(), message.size()), kOk); }

  // The release that does not wait, after which an event may still be under way: the handler stays for good.
  void release() {
    static auto& kept = *new std::vector<std::shared_ptr<Handler>>;
    kept.push_back(handler);
    engine.release()->release();
  }

  // One of the stand-in media library's counts, which start afresh with each call.
  uint32_t count(const char* key) const {
    uint32_t value = 0;
    parametersOf(*engine)->getUInt(key, value);
    return value;
  }

  // Waits for more audio and video, and wants every packet so far to have been intact.
  testing::AssertionResult receivesMedia() const {
    constexpr uint32_t kPackets = 10;
    for (const char* key : {standin::key::kAudioVerified, standin::key::kVideoVerified}) {
      const uint32_t before = count(key);
      if (!eventually([&] { return count(key) >= before + kPackets; })) {
        return testing::AssertionFailure() << key << " stays at " << count(key);
      }
    }
    const uint32_t corrupt = count(standin::key::kAudioCorrupt) + count(standin::key::kVideoCorrupt);
    return testing::AssertionResult(corrupt == 0) << corrupt << " packets were corrupt";
  }

  const uint32_t uid;
  TempFolder folder;
  std::shared_ptr<Handler> handler = std::make_shared<Handler>();
  Handler& events = *handler;
  Owned<IRtcEngineEx> engine = createEngine();
};

class ServiceTest : public testing::Test {
 protected:
  SilentEnvironment environment;
  standin::ServiceThread service;
};

// Both join, and each comes to see the other.
[[nodiscard]] bool meet(auto& one, auto& other) {
  one.join();
  other.join();
  return one.events.waitFor(Event::firstRemoteVideoDecoded, other.uid) &&
         other.events.waitFor(Event::firstRemoteVideoDecoded, one.uid);
}

}  // namespace sorvan::test
