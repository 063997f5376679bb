// Joins a channel with audio and video, tells who is there, and leaves after a few seconds.
//
//   join_channel [CHANNEL [VENDOR_KEY]]
//
// The SORVAN_* environment variables say where the service is. To try it without one:
//
//   ./dev demo --serve build/release/bin/join_channel

#include <sorvan/sorvan.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

// Events arrive on a thread of the engine's, one at a time.
class Handler : public sorvan::IRtcEngineEventHandler {
 public:
  void onJoinChannelSuccess(const char* channel, uint32_t uid, int elapsed) override {
    std::printf("joined \"%s\" as user %u after %d ms\n", channel, uid, elapsed);
    joined = true;
  }

  void onUserJoined(uint32_t uid, int /*elapsed*/) override { std::printf("user %u is here\n", uid); }

  void onFirstRemoteVideoDecoded(uint32_t uid, int width, int height, int /*elapsed*/) override {
    std::printf("user %u sends video, %dx%d\n", uid, width, height);
  }

  void onUserOffline(uint32_t uid, int /*reason*/) override { std::printf("user %u is gone\n", uid); }

  void onError(int code, const char* /*text*/) override {
    std::printf("error %d: %s\n", code, getSorvanRtcEngineErrorDescription(code));
  }

  std::atomic<bool> joined = false;
};

int main(int argc, char** argv) {
  const char* channel = argc > 1 ? argv[1] : "lobby";
  const char* vendorKey = argc > 2 ? argv[2] : "your-vendor-key";

  // The extended interface is the same engine with more operations, releaseAndWait() among them.
  sorvan::IRtcEngine* created = createSorvanRtcEngine();
  void* extended = nullptr;
  if (created == nullptr || created->queryInterface(sorvan::kRtcEngineExId, &extended) != sorvan::kOk) {
    return EXIT_FAILURE;
  }
  auto* engine = static_cast<sorvan::IRtcEngineEx*>(extended);

  Handler handler;
  int result = engine->initialize({.eventHandler = &handler, .vendorKey = vendorKey});
  if (result == sorvan::kOk) result = engine->enableVideo();
  if (result == sorvan::kOk) result = engine->joinChannel(/*channelKey=*/nullptr, channel, /*info=*/nullptr, /*uid=*/0);
  if (result == sorvan::kOk) {
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the call runs on the engine's threads
    engine->leaveChannel();
  } else {
    std::printf("cannot join: %s\n", engine->getErrorDescription(-result));
  }

  engine->releaseAndWait();  // from here on the handler may go
  std::puts(handler.joined ? "left the channel" : "never got into the channel");
  return handler.joined ? EXIT_SUCCESS : EXIT_FAILURE;
}
