/*
 * Starts, configures and stops the library's video engine for the call, and passes received
 * packets to it. attach() and then bringUp() must come first: until engine_ is set, most calls
 * return an error or do nothing. start() opens the camera and the local view and then starts the
 * lane's packet thread, through which deliver(), deliverRtcp() and tick() reach the engine. codec_
 * remembers the last codec that the engine accepted, which lets deliver() switch codecs once and
 * not for each packet.
 */
#include "media/bridge/video_bridge.h"

#include <algorithm>
#include <limits>
#include <string>

#include "commons/util/units.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "media/bridge/media_lane.h"
#include "sorvan/event_id.h"
#include "sorvan/media/media_library.h"

namespace sorvan {
namespace {

struct CodecName {
  std::string_view name;
  VideoCodecId id;
};

// Names are compared exactly, case included. Two of them lead to the same codec.
constexpr CodecName kCodecNames[] = {
    {"vp8", kVideoCodecVp8},     {"h264", kVideoCodecH264}, {"evp", kVideoCodecEvp},
    {"default", kVideoCodecEvp}, {"e264", kVideoCodecE264},
};

// A bitrate can come from the network.
int toBitsPerSecond(int kbps) {
  // Capped before the multiplication, since a product beyond the range of int is undefined. The
  // division rounds down, so the capped value times kBitsPerKilobit still fits.
  return std::min(kbps, std::numeric_limits<int>::max() / kBitsPerKilobit) * kBitsPerKilobit;
}

// The result points into the packet's payload, so it is good only while the packet lives and its
// payload is left alone.
VideoFramePacket frameOf(const video_packet_t& packet) {
  return {.data = packet.payload.data(),
          .length = static_cast<uint16_t>(packet.payload.size()),
          .frameNumber = packet.info,
          .packetCount = packet.mark1,
          .packetIndex = packet.mark2,
          .codec = packet.codec,
          .kind = packet.kind,
          .stream = packet.stream,
          .flags = packet.flags};
}

}  // namespace

int VideoBridge::bringUp() {
  if (engine_) return kOk;
  if (!library_) return -kErrNotInitialized;

  if (library_->initVideo() == kOk) {
    engine_ = library_->videoEngine();
  } else {
    log(LogLevel::error, "failed to initialize chat engine video engine");
  }
  // Reached with no engine in two ways: initVideo() failed, or it succeeded and the library still
  // gave none.
  if (!engine_) {
    context_.notification().onError(kErrInitVideo);
    return -kErrFailed;
  }
  engine_->setListener(&listener_);
  engine_->setRotation(0);
  setProfile(context_.parameters().video.profile.value());
  return kOk;
}

int VideoBridge::start() {
  if (!context_.parameters().video.enabled.value()) return -kErrNotInitialized;

  int result = -kErrNotInitialized;
  // A camera that is already running counts as success, so a second start() does not open it
  // again.
  if (engine_) result = engine_->isCapturing() ? kOk : startLocal();
  // Started whatever became of the local side, because remote video does not need the camera.
  lane_.startThread();
  if (result != kOk) context_.notification().onError(kErrInitVideo);
  return result;
}

// Capture that is switched off by a parameter is not a failure, so start() then reports no error.
// Otherwise the camera comes first, and the local view is tried only once it runs.
int VideoBridge::startLocal() {
  if (!context_.parameters().video.capture.value()) {
    log(LogLevel::info, "[che] local video capture is disabled");
    return kOk;
  }
  if (const int result = startCapture(); result != kOk) return result;

  const int result = engine_->startLocalRender();
  if (result != kOk) {
    log(LogLevel::error, "[che] Unable to start render local video, res=%d", result);
    context_.notification().onError(kErrInvalidView, "invalid view for local video");
  }
  return result;
}

int VideoBridge::startCapture() {
  // Forgotten first, so that a name that is unknown or refused below leaves no codec on record
  // from an earlier capture.
  codec_.reset();
  // Taken before the camera opens, so the time reported for the first local frame includes the
  // opening.
  listener_.noteCaptureStart();
  setCodecByName(context_.parameters().video.codec.value());

  RtcEngineNotification& notification = context_.notification();
  const int result = engine_->startCapture(0);
  if (result == kOk) {
    notification.onMediaEngineEvent(kEventCameraReady, "start camera success");
    return kOk;
  }
  log(LogLevel::error, "[che] Unable to start capture video, res=%d", result);
  if (result == -kErrCameraNotAuthorized) {
    notification.onError(kErrCameraNotAuthorized, "no right to access camera");
  } else {
    notification.onError(kErrStartCamera, "start camera error");
  }
  return result;
}

void VideoBridge::stop() {
  if (!library_) return;
  // Read before the switches below are thrown, as they can end the very activity that decides
  // whether the event is sent.
  const bool wasActive = engine_ && (engine_->isCapturing() || engine_->isRendering());
  library_->setBool(media_key::kLocalCapture, false);
  library_->setBool(media_key::kLocalRender, false);
  stopRemote();
  if (wasActive) context_.notification().onMediaEngineEvent(kEventVideoStopped, "video disabled");
  codec_.reset();
}

void VideoBridge::stopRemote() {
  // The thread first, or a packet that it still holds would bring its sender back.
  lane_.stopThread();
  stopRender(0);
  lane_.clearQueue();
}

void VideoBridge::stopRender(uint32_t uid) {
  if (!engine_) return;
  if (uid == 0) {
    library_->setBool(media_key::kStopAllRenders, true);
  } else {
    library_->setInt(media_key::kStopRender, static_cast<int>(uid));
  }
}

int VideoBridge::startRender(uint32_t uid) {
  if (!engine_) return -kErrNotInitialized;
  return uid == 0 ? engine_->startLocalRender() : engine_->startRemoteRender(uid);
}

int VideoBridge::setOptions(const VideoOptions& options) {
  if (!engine_) return -kErrNotInitialized;

  // Options are applied in turn, and the first failure keeps the later ones from being tried,
  // though the earlier ones stay in force. A negative codec or FEC level means no change, so 0 is
  // a real value there. For sizes and rates 0 also means no change: a width of 640 with a height
  // of 0 leaves the resolution alone.
  int result = options.codec >= 0 ? setCodec(options.codec) : kOk;
  if (result == kOk && options.width > 0 && options.height > 0) {
    result = engine_->setResolution(static_cast<uint16_t>(options.width), static_cast<uint16_t>(options.height));
  }
  if (result == kOk && options.bitrateKbps > 0) result = engine_->setBitrate(toBitsPerSecond(options.bitrateKbps));
  if (result == kOk && options.frameRate > 0) result = engine_->setFrameRate(kVideoStreamHigh, options.frameRate);
  if (result == kOk && options.fecLevel >= 0) result = library_->setInt(media_key::kSendFecLevel, options.fecLevel);
  return result;
}

int VideoBridge::setProfile(int profileId) {
  VideoProfile profile;
  if (!context_.context().getVideoProfile(profileId, profile)) return -kErrNotSupported;
  return setOptions({.width = profile.width,
                     .height = profile.height,
                     .bitrateKbps = profile.bitrate,
                     .frameRate = profile.frameRate});
}

int VideoBridge::setCodec(int codec) {
  const int result = engine_->setCodec(codec);
  // Recorded only on success, so that after a refusal deliver() tries again with the next legacy
  // packet.
  if (result == kOk) codec_ = codec;
  return result;
}

int VideoBridge::setCodecByName(std::string_view name) {
  for (const CodecName& codec : kCodecNames) {
    if (codec.name == name) return setCodec(codec.id);
  }
  return -kErrInvalidArgument;
}

int VideoBridge::setBitrateLimit(int bitsPerSecond) {
  return engine_ ? engine_->setBitrateLimit(bitsPerSecond) : -kErrNotInitialized;
}

int VideoBridge::getTargetBitrate(int& bitsPerSecond) {
  if (!engine_) return -kErrNotInitialized;
  bitsPerSecond = engine_->targetBitrate();
  return kOk;
}

int VideoBridge::switchStream(uint32_t uid, int streamType) {
  if (!engine_) return -kErrNotInitialized;
  log(LogLevel::debug, "[che] request switch video stream");
  // Checked before the cast to 8 bits, which would turn 256 into 0.
  if (streamType < kVideoStreamHigh || streamType > kVideoStreamMedium) return -kErrInvalidArgument;
  return engine_->switchStream(uid, static_cast<uint8_t>(streamType));
}

void VideoBridge::deliver(video_packet_t& packet) {
  if (!engine_) return;
  // A sender of the legacy codec makes this side use the EVP codec too. With no codec on record
  // the comparison also holds, so the switch is made then as well.
  if (packet.ext == 0 && packet.codec == video_packet_t::kLegacyCodec && codec_ != kVideoCodecEvp)
    setCodec(kVideoCodecEvp);
  packet.flags &= ~video_packet_t::kMutedFlag;
  // The engine pointer is captured by value, so the packet thread reads no member of the bridge.
  lane_.receive(packet,
                [engine = engine_](const video_packet_t& video) { engine->deliverVideo(video.uid, frameOf(video)); });
}

int VideoBridge::deliverRtcp(uint32_t uid, std::string_view bytes) {
  if (!engine_) return -kErrNotInitialized;
  // The bytes are copied, because the view may have ended by the time the packet thread runs the
  // task.
  lane_.toLibrary([engine = engine_, uid, rtcp = std::string(bytes)] {
    engine->deliverRtcp(uid, rtcp.data(), static_cast<uint16_t>(rtcp.size()));
  });
  return kOk;
}

void VideoBridge::tick() {
  // Goes the same way as the packets, so the engine gets its ticks on the thread that delivers to
  // it.
  if (engine_) lane_.toLibrary([engine = engine_] { engine->onTick(); });
}

}  // namespace sorvan
