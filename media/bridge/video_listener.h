#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "media/bridge/hand_over_watch.h"
#include "sorvan/media/video_engine.h"

namespace sorvan {

class CallContext;
class MediaLane;
struct PVideoStats;

// Takes what the library's video side produces, on its threads, to the worker: packets on the video lane, and
// everything else on the more urgent one.
class VideoListener final : public IVideoListener {
 public:
  VideoListener(CallContext& context, MediaLane& eventLane, MediaLane& videoLane)
      : context_(context), eventLane_(eventLane), videoLane_(videoLane) {}

  // For a new call only. To a receiver's window, numbers that start again in mid-call are too old for minutes.
  void resetSequences();
  void noteCaptureStart();
  HandOverWatch& handOvers() { return handOvers_; }

  int sendVideo(const VideoFramePacket& frame) override;
  int sendRtcp(uint32_t uid, const void* data, uint16_t length) override;
  void onFirstRemoteFrame(uint32_t uid, int width, int height) override;
  void onFirstLocalFrame(int width, int height) override;
  void onRemoteFrameDecoded(uint32_t uid, int width, int height) override;
  void onRemoteVideoInterrupted(uint32_t uid) override;
  void onVideoStatistics(const LocalVideoStatistics& local, const RemoteVideoStatistics* remotes, int count) override;
  void onStreamRequest(uint32_t uid, int stream) override;
  void onCaptureStopped() override {}
  void onViewSizeChanged(uint32_t uid, int width, int height) override;

 private:
  // On the worker.
  void announceRemoteFrame(uint32_t uid, int width, int height);
  void announceDecodedFrame(uint32_t uid, int width, int height);
  void publishStatistics(PVideoStats& stats);

  CallContext& context_;
  MediaLane& eventLane_;
  MediaLane& videoLane_;
  HandOverWatch handOvers_;
  std::array<std::atomic<uint16_t>, 2> sequences_{};  // of the high and the low stream
  uint64_t captureStartTick_ = 0;                     // the worker's
};

}  // namespace sorvan
