#pragma once

#include <bitset>
#include <cstdint>
#include <map>

#include "commons/util/units.h"
#include "media/packets/media_records.h"
#include "media/packets/observation_packets.h"
#include "media/packets/video_stats.h"

namespace sorvan::rtc::netob {

inline uint32_t toKilobits(uint32_t bytes) {
  constexpr uint32_t kBytesPerKilobit = kBitsPerKilobit / kBitsPerByte;
  return bytes / kBytesPerKilobit;
}

// What has arrived of one remote user's video in the current interval.
class VideoUserStat {
 public:
  void count(const video_packet_t& packet);
  void setReceiveLoss(uint32_t percent) { interval_.receiveLoss = percent; }
  void setLibraryView(const PVideoStats::Remote& remote);

  UserVideo summarize(uint32_t uid) const;
  // Puts what the media library says beside `summary`, which is what we counted.
  void logSummary(const UserVideo& summary, uint32_t uQos, uint32_t dQos) const;

  // Frames that still lack a packet are kept for a while, and count in the interval that completes them.
  void startInterval(uint64_t now);

 private:
  // How far a counter has come since it was first seen, over each of the numberings that it has counted in turn.
  struct Advance {
    uint32_t first = 0;
    uint32_t highest = 0;
    uint32_t earlier = 0;  // the steps of the numberings before this one

    void see(uint32_t value);
    void beginNumbering();
    uint32_t steps() const { return earlier + highest - first; }
  };

  struct Interval {
    uint32_t bytes = 0;
    uint32_t streamType = 0;
    uint32_t receiveLoss = 0;
    Advance frames;
    Advance packets;
    PVideoStats::Remote library;
  };

  struct Frame {
    static constexpr size_t kMaxPackets = 64;

    std::bitset<kMaxPackets> arrived;
    uint64_t latestTick = 0;
    bool complete = false;
  };

  Interval interval_;
  uint32_t libraryPackets_ = 0;
  std::map<uint32_t, Frame> frames_;  // by number
};

}  // namespace sorvan::rtc::netob
