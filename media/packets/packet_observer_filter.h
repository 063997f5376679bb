#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "media/packets/packet_filter.h"

namespace sorvan {

// How many packets a stage has passed and how long they took. The media threads add while the worker takes.
class PacketTimeCounter {
 public:
  struct Totals {
    uint32_t count = 0;
    uint32_t ms = 0;
  };

  void add(uint32_t ms) { totals_.fetch_add(uint64_t{ms} << kCountBits | 1, std::memory_order_relaxed); }

  // What was added since the last time.
  Totals take() {
    const uint64_t totals = totals_.exchange(0, std::memory_order_relaxed);
    return {static_cast<uint32_t>(totals), static_cast<uint32_t>(totals >> kCountBits)};
  }

 private:
  static constexpr int kCountBits = 32;

  // One word, so that a packet and its time always fall into the same interval.
  std::atomic<uint64_t> totals_ = 0;
};

// The single stage that payloads pass on the media threads: the application's observer, or encryption.
class IPacketObserverFilter : public AudioPacketFilter, public VideoPacketFilter {
 public:
  // `payloadGrowth`: how much longer the stage may make a local payload.
  explicit IPacketObserverFilter(size_t payloadGrowth = 0) : payloadGrowth(payloadGrowth) {}

  using AudioPacketFilter::filter;
  using VideoPacketFilter::filter;

  // Whoever makes a local payload leaves this much room behind it, so that the stage need not move it to a larger
  // block.
  const size_t payloadGrowth;

  PacketTimeCounter sentAudio;
  PacketTimeCounter receivedAudio;
  PacketTimeCounter sentVideo;
  PacketTimeCounter receivedVideo;
};

}  // namespace sorvan
