// Whole calls on the manual clock: real engines, with the stand-in media library and the stand-in services.
//
//   TEST_F(CallTest, CarriesAudio) {
//     meet();
//     EXPECT_EQ(flow(alice, bob, 1s).audio, intact(50));
//   }
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "standins/services/local_service.h"
#include "tests/support/cast.h"
#include "tests/support/test_engine.h"

namespace sorvan::test {

// What the stand-in media library sends in a second.
inline constexpr uint32_t kAudioRate = 50;

// An engine with a uid, and a view of the media library behind it.
class User : public TestEngine {
 public:
  User(uint32_t userId, TestEngineOptions options) : TestEngine(std::move(options)), uid(userId) {}

  void join(const std::string& channel = kChannel, const std::string& channelKey = "");
  void startEchoTest();
  void set(const std::string& parameters);
  std::string get(const std::string& key);

  // One parameter, with its value as JSON text.
  void set(const std::string& key, const std::string& value) { set("{\"" + key + "\":" + value + "}"); }
  void enableVideo(bool on = true) { set(keys::kVideoEnabled, on ? "true" : "false"); }
  void enableVendorMessages() { set(keys::kTransportVendorMessage, "true"); }
  void setChannelProfile(ChannelProfile profile) { set(keys::kChannelProfile, std::to_string(profile)); }
  // For the next call alone.
  void setSecret(const std::string& secret) { set(keys::kMasterKey, '"' + secret + '"'); }

  // The library's engine that this user has, or had last. Throws when there never was one.
  standin::EngineControl& media() const;
  standin::MediaCounts audio() const { return media().counts(standin::MediaKind::audio); }
  standin::MediaCounts video() const { return media().counts(standin::MediaKind::video); }

  // Returns when the packet threads, if this user has any, have finished with all that has arrived.
  void drainPacketThreads();

  const uint32_t uid;

 private:
  // The library does not know whose an engine is, so it is noted as it appears.
  void noticingMedia(const std::function<void()>& action);

  std::shared_ptr<standin::EngineControl> media_;
};

// Packets of one kind, from one user's media library to another's.
struct Carried {
  uint32_t sent = 0;
  uint32_t verified = 0;
  uint32_t corrupt = 0;

  bool operator==(const Carried&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Carried& carried);

// That many were sent, and each arrived once; or none did.
inline Carried intact(uint32_t count) { return {.sent = count, .verified = count}; }
inline Carried dropped(uint32_t count) { return {.sent = count}; }

// The same, for any number but 0.
MATCHER(IsIntact, "") { return arg.sent > 0 && arg == intact(arg.sent); }
MATCHER(IsDropped, "") { return arg.sent > 0 && arg == dropped(arg.sent); }

struct Flow {
  Carried audio;
  Carried video;
};

// Lets that much time pass. The receiver's figures include whatever third users send meanwhile.
Flow flow(User& sender, User& receiver, std::chrono::milliseconds duration);

// Advances until `condition` holds, looking every 100 ms. False when it does not within `limit`.
[[nodiscard]] bool advanceUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// Alice and Bob are started and idle. More users are made like them: `User carol{kCarol, options()};`.
class CallTest : public testing::Test {
 protected:
  explicit CallTest(standin::ServerCounts servers = {}) : service(loop, servers) {}

  TestEngineOptions options() const { return {.settings = service.settings()}; }
  standin::Directory& directory(size_t index = 0) { return service.directory(index); }
  // Everybody's first choice is relay 0.
  standin::Relay& relay(size_t index = 0) { return service.relay(index); }

  // The same parameters for Alice and Bob.
  void setForBoth(const std::string& parameters);
  // Both join, and a second passes, in which they notice each other.
  void meet();
  void meetWithVideo();
  // Alice broadcasts audio and video, and Bob is her audience.
  void meetLive();

  TestLoop loop;
  standin::LocalService service;
  User alice{kAlice, options()};
  User bob{kBob, options()};
};

}  // namespace sorvan::test
