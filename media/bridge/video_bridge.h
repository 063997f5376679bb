#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "media/bridge/media_engine.h"
#include "media/bridge/video_listener.h"

namespace sorvan {

class IChatEngine;

// Drives the library's video side, which comes up only when video is first wanted. On the worker.
class VideoBridge {
 public:
  VideoBridge(CallContext& context, MediaLane& eventLane, MediaLane& videoLane)
      : context_(context), lane_(videoLane), listener_(context, eventLane, videoLane) {}

  void attach(IChatEngine& library) { library_ = &library; }
  // Does nothing when it is up.
  int bringUp();
  bool isUp() const { return engine_ != nullptr; }

  int start();
  void stop();
  // Leaves the camera and the local view running.
  void stopRemote();
  // 0 is every remote user.
  void stopRender(uint32_t uid);
  int startRender(uint32_t uid);

  int setOptions(const VideoOptions& options);
  int setProfile(int profileId);
  int setBitrateLimit(int bitsPerSecond);
  int getTargetBitrate(int& bitsPerSecond);
  int switchStream(uint32_t uid, int streamType);

  void deliver(video_packet_t& packet);
  int deliverRtcp(uint32_t uid, std::string_view bytes);
  void tick();

  VideoListener& listener() { return listener_; }

 private:
  int startLocal();
  int startCapture();
  int setCodec(int codec);
  int setCodecByName(std::string_view name);

  CallContext& context_;
  MediaLane& lane_;
  VideoListener listener_;
  IChatEngine* library_ = nullptr;
  IVideoEngine* engine_ = nullptr;
  std::optional<int> codec_;
};

}  // namespace sorvan
