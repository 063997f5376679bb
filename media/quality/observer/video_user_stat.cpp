#include "media/quality/observer/video_user_stat.h"

#include <algorithm>

#include "commons/log/log.h"

namespace sorvan::rtc::netob {
namespace {

constexpr uint64_t kFramePatienceMs = 12000;

}  // namespace

void VideoUserStat::Advance::see(uint32_t value) {
  highest = std::max(highest, value);
  if (first == 0) first = highest;
}

// The first value of the next numbering is one step on, as the next value of this one would have been.
void VideoUserStat::Advance::beginNumbering() {
  if (highest != 0) earlier = steps() + 1;
  first = highest = 0;
}

void VideoUserStat::count(const video_packet_t& packet) {
  // Each stream counts its own packets, so the numbers of one say nothing of how far another has come. Frame numbers
  // count pictures, as the sender's media library numbers them.
  if (packet.stream != interval_.streamType) interval_.packets.beginNumbering();
  interval_.bytes += packet.length;
  interval_.streamType = packet.stream;
  interval_.frames.see(packet.info);
  interval_.packets.see(packet.seq);

  // Nearly every packet belongs to the last frame, or begins the one after it.
  const bool isOfLast = !frames_.empty() && frames_.rbegin()->first == packet.info;
  Frame& frame = isOfLast ? frames_.rbegin()->second : frames_.try_emplace(frames_.end(), packet.info)->second;
  frame.latestTick = packet.recv_ts;
  if (packet.mark2 < Frame::kMaxPackets) frame.arrived[packet.mark2] = true;
  if (frame.arrived.count() == packet.mark1) frame.complete = true;
}

void VideoUserStat::setLibraryView(const PVideoStats::Remote& remote) {
  interval_.library = remote;
  libraryPackets_ = remote.decoder.packets;
}

UserVideo VideoUserStat::summarize(uint32_t uid) const {
  const PVideoStats::Remote& library = interval_.library;
  const auto isComplete = [](const auto& entry) { return entry.second.complete; };
  return {.uid = uid,
          .lost3rd = interval_.receiveLoss,
          .lost4th = library.lossPercent,
          .rtt = library.rttMs,
          .kbps = toKilobits(interval_.bytes),
          .height = library.height,
          .width = library.width,
          .streamType = interval_.streamType,
          .packets = interval_.packets.steps(),
          .frames = interval_.frames.steps(),
          .complete = static_cast<uint32_t>(std::count_if(frames_.begin(), frames_.end(), isComplete)),
          .decSuc = library.decoder.decodedFrames,
          .decFail = library.decoder.failedFrames,
          .render = library.decoder.renderedFrames};
}

void VideoUserStat::logSummary(const UserVideo& summary, uint32_t uQos, uint32_t dQos) const {
  log(LogLevel::debug,
      "[tactics] video local uid(recv):%u uQos:%u dQos:%u rtt:%u lost(3rd/4thr):%u:%u resolution:%ux%u kbps:%u:%u "
      "pack/s:%u:%u             fps:%u:%u complete:%u streamType:%u decSuc:%u decFail:%u render:%u",
      summary.uid, uQos, dQos, summary.rtt, summary.lost3rd, summary.lost4th, summary.height, summary.width,
      interval_.library.kbps, summary.kbps, libraryPackets_, summary.packets, interval_.library.frameRate,
      summary.frames, summary.complete, summary.streamType, summary.decSuc, summary.decFail, summary.render);
}

void VideoUserStat::startInterval(uint64_t now) {
  interval_ = {};
  std::erase_if(frames_, [now](const auto& entry) {
    return entry.second.complete || now > entry.second.latestTick + kFramePatienceMs;
  });
}

}  // namespace sorvan::rtc::netob
