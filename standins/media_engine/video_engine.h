#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sorvan/media/media_library.h"
#include "standins/media_engine/cadence.h"
#include "standins/media_engine/journal.h"
#include "standins/media_engine/pacer.h"
#include "standins/media_engine/remote_videos.h"
#include "standins/media_engine/tally.h"

namespace sorvan::standin {

// Sends frames of the size and at the rate that it is told, and feedback once a second to each user that it sees.
class VideoEngine final : public IVideoEngine {
 public:
  VideoEngine(Journal& journal, Tally& tally) : journal_(journal), tally_(tally) {}

  int deliverVideo(uint32_t uid, const VideoFramePacket& packet) override;
  int deliverRtcp(uint32_t uid, const void* data, uint16_t length) override;
  int setListener(IVideoListener* listener) override;
  void onTick() override { journal_.note("onTick"); }
  int startCapture(int flags) override;
  bool isCapturing() override { return isCapturing_; }
  int startRemoteRender(uint32_t uid) override;
  bool isRendering() override { return isRenderingLocal_ || remotes_.isRendering(); }
  int startLocalRender() override;
  int setCodec(int codec) override;
  int setResolution(uint16_t width, uint16_t height) override;
  int setBitrate(int bitsPerSecond) override;
  int targetBitrate() override;
  int setFrameRate(int stream, int framesPerSecond) override;
  int setBitrateLimit(int bitsPerSecond) override;
  int setRotation(int degrees) override;
  int switchStream(uint32_t uid, uint8_t stream) override;

  void setCalling(bool calling);
  // Follows the storing of any key.
  void onSetting(std::string_view key);

  Pacer& pacer() { return pacer_; }
  IVideoListener* listener() const { return listener_; }

 private:
  struct Stream {
    VideoStreamType type;
    int shrink;  // of each side, against the camera's picture
    uint16_t sequence = 0;
    SentStreamStatistics sent;
  };

  struct Call {
    Cadence keyFrames;
    Cadence feedback;
    Cadence statistics;
  };

  void takeTurn(uint64_t nowMs);
  void captureFrame();
  void sendFrame(Stream& stream, VideoFrameKind kind);
  void sendFeedback();
  void reportStatistics();
  int frameRate() const;
  uint16_t width() const;
  uint16_t height() const;

  Journal& journal_;
  Tally& tally_;
  RemoteVideos remotes_;
  std::atomic<IVideoListener*> listener_ = nullptr;
  std::atomic<bool> isCapturing_ = false;
  std::atomic<bool> isRenderingLocal_ = false;
  std::atomic<bool> isFirstFrameDue_ = false;
  std::atomic<bool> isKeyFrameDue_ = false;

  // Touched only in or between the pacer's turns.
  std::optional<Call> call_;
  Cadence frames_;
  uint32_t frameNumber_ = 0;
  Stream high_{kVideoStreamHigh, 1};
  Stream low_{kVideoStreamLow, 2};

  Pacer pacer_{[this](uint64_t nowMs) { takeTurn(nowMs); }};
};

}  // namespace sorvan::standin
