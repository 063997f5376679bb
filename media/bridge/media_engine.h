#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "media/packets/packet_filter.h"

namespace sorvan {

class CallContext;
class IPacketObserverFilter;
struct MediaStatistics;

// An option with this value stays as it is.
inline constexpr int kUnchanged = -1;

struct AudioOptions {
  const char* codec = nullptr;  // null: unchanged
  int dtx = kUnchanged;
  int framesPerPacket = kUnchanged;  // applied only together with the next
  int interleavesPerPacket = kUnchanged;
  int minPlayoutDelayMs = kUnchanged;
  int maxPlayoutDelayMs = kUnchanged;
};

struct VideoOptions {
  int codec = kUnchanged;  // a VideoCodecId
  int width = kUnchanged;  // applied only together with the next
  int height = kUnchanged;
  int bitrateKbps = kUnchanged;
  int frameRate = kUnchanged;
  int fecLevel = kUnchanged;
};

// Takes what the media library produces to the channel, on the worker.
class LocalMediaSink {
 public:
  virtual void onLocalAudioPacket(audio_packet_t& packet) = 0;
  virtual void onLocalVideoPacket(video_packet_t& packet) = 0;
  // `packed` is a whole PVideoRtcp.
  virtual void sendVideoRtcp(const std::string& packed) = 0;

 protected:
  ~LocalMediaSink() = default;
};

// The media library as the rest of the engine sees it, on the worker. As a filter it delivers a received packet to
// the library and always passes it on, though perhaps without its payload. An operation returns 0, the library's own
// error, or -kErrNotInitialized when the side of the library that it needs is not up.
class MediaEngine : public AudioPacketFilter, public VideoPacketFilter {
 public:
  using AudioPacketFilter::filter;
  using VideoPacketFilter::filter;

  virtual int deliverRtcp(uint32_t uid, std::string_view bytes) = 0;
  // 0 is the local video.
  virtual int startRender(uint32_t uid) = 0;
  // The first failure leaves the remaining options unapplied.
  virtual int setAudioOptions(const AudioOptions& options) = 0;
  virtual int setVideoOptions(const VideoOptions& options) = 0;
  // -kErrNotSupported for an id that names no profile.
  virtual int setVideoProfile(int profileId) = 0;
  virtual int setVideoBitrateLimit(int bitsPerSecond) = 0;
  virtual int getVideoTargetBitrate(int& bitsPerSecond) = 0;
  // The key-frame request of `uid`, who is switching to that VideoStreamType.
  virtual int switchVideoStream(uint32_t uid, int streamType) = 0;
  virtual int getStatistics(MediaStatistics& statistics) = 0;

  // Local media flows only between these two. While attached, every packet in either direction passes `stage`, if
  // there is one; a media thread may hold on to it a moment longer, so it must not refer to what dies with the call.
  virtual void attachCall(LocalMediaSink& sink, std::shared_ptr<IPacketObserverFilter> stage) = 0;
  virtual void detachCall() = 0;
};

// Never null: without a media library the application is told so, and the operations fail.
std::unique_ptr<MediaEngine> createMediaEngine(CallContext& context);

}  // namespace sorvan
