#pragma once

#include <memory>

#include "commons/signal/has_slots.h"
#include "commons/time/event_timer.h"
#include "media/bridge/audio_bridge.h"
#include "media/bridge/call_route.h"
#include "media/bridge/library_observer.h"
#include "media/bridge/library_parameters.h"
#include "media/bridge/media_engine.h"
#include "media/bridge/media_lane.h"
#include "media/bridge/video_bridge.h"

namespace sorvan {

struct simple_receive_stat_data;

// Owns one engine of the media library, and starts and stops it as the call's signals say.
//
// The library calls the members below on its own threads. There they read nothing but atomics and the current route,
// copy what they are given, and post it to the worker.
class ChatEngine final : public MediaEngine, public sigslot::has_slots {
 public:
  // Tells the application whether the library came up.
  explicit ChatEngine(CallContext& context);
  ~ChatEngine() override;

  int filter(audio_packet_t& packet) override;
  int filter(video_packet_t& packet) override;
  int deliverRtcp(uint32_t uid, std::string_view bytes) override { return video_.deliverRtcp(uid, bytes); }
  int startRender(uint32_t uid) override { return video_.startRender(uid); }
  int setAudioOptions(const AudioOptions& options) override { return audio_.setOptions(options); }
  int setVideoOptions(const VideoOptions& options) override { return video_.setOptions(options); }
  int setVideoProfile(int profileId) override { return video_.setProfile(profileId); }
  int setVideoBitrateLimit(int bitsPerSecond) override { return video_.setBitrateLimit(bitsPerSecond); }
  int getVideoTargetBitrate(int& bitsPerSecond) override { return video_.getTargetBitrate(bitsPerSecond); }
  int switchVideoStream(uint32_t uid, int streamType) override { return video_.switchStream(uid, streamType); }
  int getStatistics(MediaStatistics& statistics) override;
  void attachCall(LocalMediaSink& sink, std::shared_ptr<IPacketObserverFilter> stage) override;
  void detachCall() override { route_.close(); }

 private:
  void connectSignals();
  int initialize();
  int createLibraryEngine();
  int startCall();
  void applyAudioParameters();
  void stopCall();
  void restartHandOvers(uint64_t tick);

  void onJoined(int32_t linkId);
  void onLeave() { stopCall(); }
  void onUserOffline(uint32_t uid, int32_t /*reason*/) { video_.stopRender(uid); }
  void onVideoEnabled(bool enabled);
  void onAudioReceiveStat(uint32_t uid, const simple_receive_stat_data& stat);
  void onCollectQueueStats(perf_counter_data& total);
  void onCollectTaskStats(perf_counter_data& total);
  void onSendStallTimer();

  CallContext& context_;
  CurrentRoute route_;
  MediaLane eventLane_;  // audio as well
  MediaLane videoLane_;
  LibraryObserver observer_{context_, eventLane_};
  AudioBridge audio_{context_, eventLane_};
  VideoBridge video_{context_, eventLane_, videoLane_};
  LibraryParameters parameters_;
  std::unique_ptr<event_timer> sendStallTimer_;
  // A device manager can bring the engine about before the application enables video for its next call.
  bool beganWithoutVideo_ = false;
  IChatEngine* library_ = nullptr;
};

}  // namespace sorvan
