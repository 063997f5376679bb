#include "standins/media_engine/video_engine.h"

#include <algorithm>
#include <string>
#include <utility>

#include "standins/media_engine/library.h"

namespace sorvan::standin {
namespace {

constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 180;
constexpr int kDefaultFrameRate = 15;
constexpr int kDefaultBitrate = 140'000;
constexpr int kMaxFrameRate = 120;

constexpr int kBitsPerByte = 8;
constexpr int kBitsPerKilobit = 1000;
constexpr int kMaxPacketBytes = 1000;
constexpr int kMaxPacketsPerFrame = 255;
constexpr uint32_t kFrameNumberMask = 0xFFFFFF;
constexpr int kKeyFramePeriodMs = 2000;
constexpr int kFeedbackPeriodMs = 1000;

}  // namespace

int VideoEngine::deliverVideo(uint32_t uid, const VideoFramePacket& packet) {
  const std::string_view payload(static_cast<const char*>(packet.data), packet.length);
  if (const VideoTap tap = Library::instance().videoTap()) {
    tap(payload);
    return kOk;
  }
  if (const int failure = Library::instance().failureOf("deliverVideo")) return failure;
  const Delivery delivery{.kind = MediaKind::video, .uid = uid, .info = packet.frameNumber, .video = packet};
  const auto header = tally_.verify(delivery, payload);
  if (!header) return -kErrInvalidArgument;
  remotes_.onPacket(uid, *header);
  return kOk;
}

int VideoEngine::deliverRtcp(uint32_t uid, const void* data, uint16_t length) {
  if (const int failure = Library::instance().failureOf("deliverRtcp")) return failure;
  const auto header = tally_.verify({.kind = MediaKind::rtcp, .uid = uid}, {static_cast<const char*>(data), length});
  return header ? kOk : -kErrInvalidArgument;
}

int VideoEngine::setListener(IVideoListener* listener) {
  listener_ = listener;
  return kOk;
}

int VideoEngine::startCapture(int) {
  if (const int failure = journal_.note("startCapture")) return failure;
  isFirstFrameDue_ = true;
  isKeyFrameDue_ = true;
  isCapturing_ = true;
  Library::instance().announceWork();
  return kOk;
}

int VideoEngine::startRemoteRender(uint32_t uid) {
  if (const int failure = journal_.note("startRemoteRender", std::to_string(uid))) return failure;
  remotes_.startRender(uid);
  return kOk;
}

int VideoEngine::startLocalRender() {
  if (const int failure = journal_.note("startLocalRender")) return failure;
  isRenderingLocal_ = true;
  return kOk;
}

int VideoEngine::setCodec(int codec) { return journal_.noteSettings("setCodec", {{key::kVideoCodec, codec}}); }

int VideoEngine::setResolution(uint16_t width, uint16_t height) {
  return journal_.noteSettings("setResolution", {{key::kWidth, width}, {key::kHeight, height}});
}

int VideoEngine::setBitrate(int bitsPerSecond) {
  return journal_.noteSettings("setBitrate", {{key::kBitrate, bitsPerSecond}});
}

int VideoEngine::targetBitrate() {
  const int wanted = journal_.number(key::kBitrate, kDefaultBitrate);
  const int limit = journal_.number(key::kBitrateLimit, 0);
  return limit > 0 ? std::min(wanted, limit) : wanted;
}

int VideoEngine::setFrameRate(int, int framesPerSecond) {
  return journal_.noteSettings("setFrameRate", {{key::kFrameRate, framesPerSecond}});
}

int VideoEngine::setBitrateLimit(int bitsPerSecond) {
  return journal_.noteSettings("setBitrateLimit", {{key::kBitrateLimit, bitsPerSecond}});
}

int VideoEngine::setRotation(int degrees) { return journal_.note("setRotation", std::to_string(degrees)); }

int VideoEngine::switchStream(uint32_t uid, uint8_t stream) {
  if (const int failure = journal_.note("switchStream", std::to_string(uid) + ", " + std::to_string(stream))) {
    return failure;
  }
  isKeyFrameDue_ = true;
  return kOk;
}

void VideoEngine::setCalling(bool calling) {
  pacer_.betweenTurns([&] {
    call_ = calling ? std::optional(Call()) : std::nullopt;
    high_.sent = low_.sent = {};
    isKeyFrameDue_ = true;
  });
}

void VideoEngine::onSetting(std::string_view key) {
  if (key == media_key::kLocalCapture) isCapturing_ = journal_.flag(key, false);
  if (key == media_key::kLocalRender) isRenderingLocal_ = journal_.flag(key, false);
  if (key == media_key::kStopRender) remotes_.forget(static_cast<uint32_t>(journal_.number(key, 0)));
  if (key == media_key::kStopAllRenders) remotes_.forgetAll();
}

void VideoEngine::takeTurn(uint64_t nowMs) {
  if (!listener()) return;
  if (!isCapturing_) frames_ = {};
  while (isCapturing_ && frames_.isDue(nowMs, static_cast<double>(kMsPerSecond) / frameRate())) captureFrame();
  if (!call_) return;

  remotes_.announceFirstFrames(*listener());
  if (call_->keyFrames.isDue(nowMs, kKeyFramePeriodMs)) isKeyFrameDue_ = true;
  if (call_->feedback.isDue(nowMs, kFeedbackPeriodMs)) sendFeedback();
  if (call_->statistics.isDue(nowMs, kStatisticsPeriodMs)) reportStatistics();
}

void VideoEngine::captureFrame() {
  if (isRenderingLocal_ && isFirstFrameDue_.exchange(false)) listener()->onFirstLocalFrame(width(), height());
  if (!call_ || !journal_.flag(media_key::kLocalSend, true)) return;

  frameNumber_ = (frameNumber_ + 1) & kFrameNumberMask;
  const VideoFrameKind kind = isKeyFrameDue_.exchange(false) ? kVideoKeyFrame : kVideoDeltaFrame;
  sendFrame(high_, kind);
  if (journal_.flag(key::kDualStream, false)) sendFrame(low_, kind);
}

void VideoEngine::sendFrame(Stream& stream, VideoFrameKind kind) {
  const int wanted = targetBitrate() / kBitsPerByte / frameRate() / (stream.shrink * stream.shrink);
  const int bytes = std::clamp<int>(wanted, kMinPayloadLength, kMaxPacketBytes * kMaxPacketsPerFrame);
  const auto packetCount = static_cast<uint8_t>((bytes + kMaxPacketBytes - 1) / kMaxPacketBytes);

  SentStreamStatistics& sent = stream.sent;
  sent.width = width() / stream.shrink;
  sent.height = height() / stream.shrink;
  sent.codec = journal_.number(key::kVideoCodec, kVideoCodecVp8);
  ++sent.frames;

  PayloadHeader header{.sender = tally_.sender(),
                       .frame = frameNumber_,
                       .length = static_cast<uint16_t>(bytes / packetCount),
                       .width = sent.width,
                       .height = sent.height,
                       .kind = MediaKind::video,
                       .stream = stream.type,
                       .packetCount = packetCount};
  for (; header.packetIndex < packetCount; ++header.packetIndex) {
    header.sequence = stream.sequence++;
    const std::string payload = makePayload(header);
    const VideoFramePacket packet{.data = payload.data(),
                                  .length = header.length,
                                  .frameNumber = frameNumber_,
                                  .packetCount = packetCount,
                                  .packetIndex = header.packetIndex,
                                  .codec = static_cast<uint8_t>(sent.codec),
                                  .kind = kind,
                                  .stream = stream.type};
    if (listener()->sendVideo(packet) != kOk) continue;
    tally_.countSent(MediaKind::video);
    sent.bytes += packet.length;
    ++sent.packets;
  }
}

void VideoEngine::sendFeedback() {
  const std::string payload = makePayload({.sender = tally_.sender(), .kind = MediaKind::rtcp});
  for (const uint32_t uid : remotes_.senders()) {
    if (listener()->sendRtcp(uid, payload.data(), static_cast<uint16_t>(payload.size())) > 0) {
      tally_.countSent(MediaKind::rtcp);
    }
  }
}

void VideoEngine::reportStatistics() {
  const std::vector<RemoteVideoStatistics> remotes = remotes_.takeStatistics();
  if (!isCapturing_ && remotes.empty()) return;

  const auto kbps = static_cast<uint32_t>(targetBitrate() / kBitsPerKilobit);
  const auto frames = static_cast<uint16_t>(high_.sent.frames);
  const LocalVideoStatistics local{.high = std::exchange(high_.sent, {}),
                                   .low = std::exchange(low_.sent, {}),
                                   .uplink = {.bandwidthKbps = kbps, .targetKbps = kbps},
                                   .intervalMs = kStatisticsPeriodMs,
                                   .encoder = {.captureWidth = width(),
                                               .captureHeight = height(),
                                               .capturedFrames = frames,
                                               .preprocessedFrames = frames,
                                               .encodedFrames = frames}};
  listener()->onVideoStatistics(local, remotes.data(), static_cast<int>(remotes.size()));
}

int VideoEngine::frameRate() const {
  return std::clamp(journal_.number(key::kFrameRate, kDefaultFrameRate), 1, kMaxFrameRate);
}

uint16_t VideoEngine::width() const { return static_cast<uint16_t>(journal_.number(key::kWidth, kDefaultWidth)); }
uint16_t VideoEngine::height() const { return static_cast<uint16_t>(journal_.number(key::kHeight, kDefaultHeight)); }

}  // namespace sorvan::standin
