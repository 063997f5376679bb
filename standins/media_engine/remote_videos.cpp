#include "standins/media_engine/remote_videos.h"

#include <algorithm>
#include <utility>

#include "standins/media_engine/cadence.h"

namespace sorvan::standin {

void RemoteVideos::onPacket(uint32_t uid, const PayloadHeader& header) {
  const std::lock_guard lock(mutex_);
  User& user = users_[uid];
  if (header.stream != user.latest.stream) user.period.arrivals = {};
  user.latest = header;
  user.period.arrivals.add(header.sequence);
  user.period.bytes += header.length;
  if (header.packetIndex + 1 == header.packetCount) ++user.period.frames;
}

void RemoteVideos::startRender(uint32_t uid) {
  const std::lock_guard lock(mutex_);
  users_[uid].isRendered = true;
}

void RemoteVideos::forget(uint32_t uid) {
  const std::lock_guard lock(mutex_);
  users_.erase(uid);
}

void RemoteVideos::forgetAll() {
  const std::lock_guard lock(mutex_);
  users_.clear();
}

bool RemoteVideos::isRendering() const {
  const std::lock_guard lock(mutex_);
  return std::any_of(users_.begin(), users_.end(), [](const auto& user) { return user.second.isRendered; });
}

void RemoteVideos::announceFirstFrames(IVideoListener& listener) {
  std::map<uint32_t, PayloadHeader> decoded;
  std::map<uint32_t, PayloadHeader> shown;
  {
    const std::lock_guard lock(mutex_);
    for (auto& [uid, user] : users_) {
      if (user.period.frames == 0) continue;
      if (!std::exchange(user.isDecodingAnnounced, true)) decoded[uid] = user.latest;
      if (user.isRendered && !std::exchange(user.isShowingAnnounced, true)) shown[uid] = user.latest;
    }
  }
  for (const auto& [uid, frame] : decoded) listener.onRemoteFrameDecoded(uid, frame.width, frame.height);
  for (const auto& [uid, frame] : shown) listener.onFirstRemoteFrame(uid, frame.width, frame.height);
}

std::vector<uint32_t> RemoteVideos::senders() const {
  const std::lock_guard lock(mutex_);
  std::vector<uint32_t> uids;
  for (const auto& [uid, user] : users_) {
    if (user.hasSent()) uids.push_back(uid);
  }
  return uids;
}

std::vector<RemoteVideoStatistics> RemoteVideos::takeStatistics() {
  const std::lock_guard lock(mutex_);
  std::vector<RemoteVideoStatistics> statistics;
  for (auto& [uid, user] : users_) {
    if (!user.hasSent()) continue;
    const Period period = std::exchange(user.period, {});
    statistics.push_back({.uid = uid,
                          .bytes = period.bytes,
                          .frames = period.frames,
                          .packets = period.arrivals.packets,
                          .width = user.latest.width,
                          .height = user.latest.height,
                          .lossPercent = period.arrivals.lossPercent(),
                          .stream = user.latest.stream,
                          .intervalMs = kStatisticsPeriodMs,
                          .decoder = {.packets = period.arrivals.packets,
                                      .decodedFrames = period.frames,
                                      .renderedFrames = user.isRendered ? period.frames : uint16_t{0}}});
  }
  return statistics;
}

}  // namespace sorvan::standin
