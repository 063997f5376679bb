// What was sent a moment ago, kept for the relay's retransmission requests. Worker thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory_resource>
#include <unordered_map>

#include "media/packets/packet_filter.h"

namespace sorvan {

// Packets by sequence number, aged by their own `ts`. Cells are recycled, and each has room for the largest payload
// from the start: once there are enough of them a stream allocates nothing, and larger payloads later in a call do not
// make the cache's memory creep.
template <class Packet>
class SentPackets {
 public:
  void store(const Packet& packet);
  // Null when it is not kept. Valid until the next store().
  const Packet* find(uint16_t seq) const;

 private:
  using Cells = std::list<Packet>;

  void purge(uint64_t now);
  void release(typename Cells::iterator cell);

  Cells kept_;  // oldest first
  Cells spare_;
  std::pmr::unsynchronized_pool_resource indexPool_;
  std::pmr::unordered_map<uint16_t, typename Cells::iterator> index_{&indexPool_};
  uint64_t lastPurge_ = 0;  // 0: never
};

// As filters, both caches pass every packet on. Their find() leaves the `uid`, `length`, `recv_ts` and `link` of `out`.
class AudioPacketCache final : public AudioPacketFilter {
 public:
  int filter(audio_packet_t& packet) override;
  bool find(uint16_t seq, audio_packet_t& out) const;

 private:
  SentPackets<audio_packet_t> packets_;
};

class VideoPacketCache final : public VideoPacketFilter {
 public:
  int filter(video_packet_t& packet) override;
  bool find(uint16_t seq, video_packet_t& out) const;

 private:
  SentPackets<video_packet_t> packets_;
};

}  // namespace sorvan
