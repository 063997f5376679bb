#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sorvan {

// Which of a stream's most recent sequence numbers have arrived. It begins at the first packet and only moves forward.
class SequenceWindow {
 public:
  // The quarter of the sequence space that lies before next() is the past; all the rest is the future.
  static constexpr size_t kMaxSize = 0x4000;
  static constexpr size_t kFutureSize = 0x10000 - kMaxSize;
  // Only so many of the newest sequences are worth asking for.
  static constexpr size_t kMendableSize = 256;

  // How a missing packet has been asked for.
  struct Gap {
    uint64_t dueTime = 0;  // of the next request
    uint8_t requests = 0;
  };

  explicit SequenceWindow(size_t size) : gaps_(kMendableSize) { grow(size); }

  // False for a duplicate, and for what is older than the window.
  bool accept(uint16_t seq);
  // Whether accepting `seq` would take the window further than it has been, as the first sequence does.
  bool movesOn(uint16_t seq) const { return span_ == 0 || static_cast<uint16_t>(seq - next()) < kFutureSize; }
  // The next packet is the first again.
  void restart();
  // Makes room for `size` sequences, kMaxSize at most. The window never shrinks.
  void grow(size_t size);

  // It covers the span() sequences before next().
  uint16_t next() const { return static_cast<uint16_t>(base_ + span_); }
  size_t span() const { return span_; }
  bool hasGaps() const { return received_ < span_; }
  // For one of the newest kMendableSize that it covers. Null when that packet has arrived.
  Gap* findGap(uint16_t seq) { return arrived(seq) ? nullptr : &gaps_[seq % kMendableSize]; }

  // How many sequences have left the window without their packet since this was last asked.
  uint32_t takeLost();

 private:
  std::vector<bool>::reference arrived(uint16_t seq) { return ring_[seq & (ring_.size() - 1)]; }
  void openGaps(uint16_t end, size_t count);
  void slide(size_t distance);

  // Set for what is covered and has arrived. Its size is a power of two, so a sequence keeps its place across the wrap.
  std::vector<bool> ring_;
  size_t size_ = 0;
  uint16_t base_ = 0;
  size_t span_ = 0;
  size_t received_ = 0;  // of the covered sequences
  uint32_t lost_ = 0;
  // Apart from the ring, so that a packet in order touches a single bit and many streams fit the processor's cache.
  std::vector<Gap> gaps_;
};

}  // namespace sorvan
