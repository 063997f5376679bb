#include "standins/media_engine/tally.h"

#include <unistd.h>

#include <atomic>
#include <utility>

namespace sorvan::standin {
namespace {

struct CountKey {
  std::string_view key;
  MediaKind kind;
  uint32_t MediaCounts::*count;
};

constexpr CountKey kCountKeys[] = {
    {key::kAudioSent, MediaKind::audio, &MediaCounts::sent},
    {key::kAudioReceived, MediaKind::audio, &MediaCounts::received},
    {key::kAudioVerified, MediaKind::audio, &MediaCounts::verified},
    {key::kAudioCorrupt, MediaKind::audio, &MediaCounts::corrupt},
    {key::kVideoSent, MediaKind::video, &MediaCounts::sent},
    {key::kVideoReceived, MediaKind::video, &MediaCounts::received},
    {key::kVideoVerified, MediaKind::video, &MediaCounts::verified},
    {key::kVideoCorrupt, MediaKind::video, &MediaCounts::corrupt},
    {key::kRtcpSent, MediaKind::rtcp, &MediaCounts::sent},
    {key::kRtcpReceived, MediaKind::rtcp, &MediaCounts::received},
    {key::kRtcpVerified, MediaKind::rtcp, &MediaCounts::verified},
    {key::kRtcpCorrupt, MediaKind::rtcp, &MediaCounts::corrupt},
};

// Different for each call of this process, and from those of the processes beside it.
uint32_t drawSender() {
  constexpr int kCallBits = 10;
  static std::atomic<uint32_t> calls = 0;
  return (static_cast<uint32_t>(getpid()) << kCallBits) + ++calls;
}

bool agree(const PayloadHeader& header, const Delivery& delivery) {
  if (header.kind != delivery.kind || header.frame != delivery.info) return false;
  if (header.kind == MediaKind::audio) return header.sequence == delivery.sequence;
  const VideoFramePacket& video = delivery.video;
  const bool isDescribed = video.packetCount != 0;
  return !isDescribed || (header.stream == video.stream && header.packetCount == video.packetCount &&
                          header.packetIndex == video.packetIndex);
}

}  // namespace

void Tally::beginCall() {
  const std::lock_guard lock(mutex_);
  sender_ = drawSender();
  uidOfSender_.clear();
}

uint32_t Tally::sender() const {
  const std::lock_guard lock(mutex_);
  return sender_;
}

void Tally::countSent(MediaKind kind) {
  const std::lock_guard lock(mutex_);
  ++counts_[kind].sent;
}

std::optional<PayloadHeader> Tally::verify(Delivery delivery, std::string_view payload) {
  if (payload == kFence) {
    ++fences_;
    return std::nullopt;
  }
  const auto header = readPayload(payload);
  const std::lock_guard lock(mutex_);
  const bool isSound = header && agree(*header, delivery) &&
                       uidOfSender_.try_emplace(header->sender, delivery.uid).first->second == delivery.uid;
  MediaCounts& counts = counts_[delivery.kind];
  ++counts.received;
  ++(isSound ? counts.verified : counts.corrupt);
  if (deliveries_) {
    delivery.payload = payload;
    delivery.video.data = nullptr;
    deliveries_->push_back(std::move(delivery));
  }
  return isSound ? header : std::nullopt;
}

MediaCounts Tally::counts(MediaKind kind) const {
  const std::lock_guard lock(mutex_);
  const auto found = counts_.find(kind);
  return found == counts_.end() ? MediaCounts() : found->second;
}

std::optional<uint32_t> Tally::count(std::string_view key) const {
  for (const CountKey& row : kCountKeys) {
    if (row.key == key) return counts(row.kind).*row.count;
  }
  return std::nullopt;
}

void Tally::keepDeliveries() {
  const std::lock_guard lock(mutex_);
  deliveries_.emplace();
}

std::vector<Delivery> Tally::deliveries() const {
  const std::lock_guard lock(mutex_);
  return deliveries_.value_or(std::vector<Delivery>());
}

}  // namespace sorvan::standin
