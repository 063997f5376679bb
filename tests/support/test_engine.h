#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/api/command_channel.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "tests/support/event_recorder.h"
#include "tests/support/manual_time.h"
#include "tests/support/media_pump.h"
#include "tests/support/temp_folder.h"

namespace sorvan::test {

inline constexpr char kVendorKey[] = "0123456789abcdef0123456789abcdef";

// Every service at a loopback address where nothing listens, and no host name to look up.
Settings silentSettings();

// Two networks, with loopback addresses.
network_info_t lanNetwork();
network_info_t wifiNetwork();

struct TestEngineOptions {
  Settings settings = silentSettings();
  std::string vendorKey = kVendorKey;
  // The configuration and data folder. Give two engines in turn the same one to have a restart; null makes a new one.
  const TempFolder* folder = nullptr;
  network_info_t network = lanNetwork();
};

// A real engine, less its worker thread and its watch on the machine's network: it runs on the test's thread, by the
// manual clock. Commands travel packed through the real queue, and each operation returns when all loops have settled.
//
//   TestEngine engine({.settings = services.settings()});
//   engine.set(R"({"rtc.video.enabled": true})");
//   engine.join("lobby", kUid);
//   EXPECT_EQ(engine.events().count(Event::joinChannelSuccess, "lobby", kUid), 1);
class TestEngine {
 public:
  // Starts the service.
  explicit TestEngine(TestEngineOptions options = {});
  // Stops it, as a release does.
  ~TestEngine();

  TestEngine(const TestEngine&) = delete;
  TestEngine& operator=(const TestEngine&) = delete;

  void join(const std::string& channel, uint32_t uid, const std::string& channelKey = "");
  void leave();
  void startEchoTest();
  void stopEchoTest();
  void sendVendorMessage(const std::string& data);
  void setNetwork(const network_info_t& network);
  void send(const packet& command);

  // A JSON object of parameters.
  void set(const std::string& parameters);
  // The value of one key as JSON text, so with its quotes if it is a string; empty when nobody answers.
  std::string get(const std::string& key);

  // For commands that are to wait in the queue until the test settles.
  CommandProxy& commands() { return channel_.commands(); }
  CommandChannel& channel() { return channel_; }

  EngineContext& context() { return context_; }
  CallContext& call() { return *context_.getTaskContext<CallContext>(); }
  const TempFolder& folder() const { return folder_; }

  // Each query sees all that the engine has raised so far.
  EventRecorder& events() { return events_; }

 private:
  void settleAfter(int queued);

  MediaPump mediaPump_;
  std::optional<TempFolder> ownFolder_;
  const TempFolder& folder_;
  EventRecorder events_;
  EngineContext context_;
  EventRecorder::KeptCurrent eventsKeptCurrent_{events_, context_.notification()};
  DrivenLoop loop_{context_.eventEngine()};
  CommandChannel channel_{context_};
};

}  // namespace sorvan::test
