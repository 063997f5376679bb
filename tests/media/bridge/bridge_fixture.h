#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "media/bridge/media_engine.h"
#include "media/packets/packet_observer_filter.h"
#include "tests/support/test_context.h"

namespace sorvan::test {

// Keeps what the bridge sends, or hands it back as a remote user's.
struct RecordingSink final : LocalMediaSink {
  static constexpr uint32_t kPeer = 77;

  void onLocalAudioPacket(audio_packet_t& packet) override { take(audio, packet); }
  void onLocalVideoPacket(video_packet_t& packet) override { take(video, packet); }
  void sendVideoRtcp(const std::string& packed) override { rtcp.push_back(packed); }

  void take(auto& kept, auto& packet) {
    kept.push_back(packet);
    packet.uid = kPeer;
    if (echoTo) echoTo->filter(packet);
  }

  MediaEngine* echoTo = nullptr;
  std::vector<audio_packet_t> audio;
  std::vector<video_packet_t> video;
  std::vector<std::string> rtcp;
};

// Scrambles what goes out and restores what comes in, since it is its own inverse.
struct InvertingStage final : IPacketObserverFilter {
  int filter(audio_packet_t& packet) override { return invert(packet); }
  int filter(video_packet_t& packet) override { return invert(packet); }

  int invert(media_packet_t& packet) const {
    for (char& byte : packet.payload) byte = static_cast<char>(~byte);
    return passes() ? kPassPacket : kConsumePacket;
  }

  std::function<bool()> passes = [] { return true; };
};

// A bridge to the stand-in media library, with the test in the place of the call manager.
class BridgeFixture : public testing::Test, protected TestContext {
 protected:
  static constexpr uint32_t kPeer = RecordingSink::kPeer;

  BridgeFixture() { startService(); }
  ~BridgeFixture() override { stopService(); }

  void load() {
    getParameter("rtc.addref_media_engine");
    library = mediaLibrary().lastEngine();
  }

  void unload() { getParameter("rtc.delref_media_engine"); }

  void beginCall(std::shared_ptr<IPacketObserverFilter> stage = nullptr) {
    bridge().attachCall(sink, std::move(stage));
    call().setConnected(true);
    signals().linkJoined.emit(0);
  }

  void endCall() {
    signals().leaveChannel.emit();
    bridge().detachCall();
    call().setConnected(false);
  }

  void loadWithVideo() {
    setParameters(R"({"rtc.video.enabled":true})");
    load();
  }

  MediaEngine& bridge() { return *call().mediaEngine(); }
  CallSignals& signals() { return call().signals(); }

  // Those since the last time.
  std::vector<std::string> libraryCalls() {
    auto calls = library->calls();
    library->clearCalls();
    return calls;
  }

  RecordingSink sink;
  std::shared_ptr<standin::EngineControl> library;
};

}  // namespace sorvan::test
