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

  struct Slot {
    uint64_t dueTime = 0;  // of the next request, while the packet is missing
    uint8_t requests = 0;
    bool received = false;
  };

  explicit SequenceWindow(size_t size) { grow(size); }

  // False for a duplicate, and for what is older than the window.
  bool accept(uint16_t seq);
  // The next packet is the first again.
  void restart();
  // Makes room for `size` sequences, kMaxSize at most. The window never shrinks.
  void grow(size_t size);

  // It covers the span() sequences before next(), and only those have a slot.
  uint16_t next() const { return static_cast<uint16_t>(base_ + span_); }
  size_t span() const { return span_; }
  Slot& slot(uint16_t seq) { return ring_[seq & (ring_.size() - 1)]; }
  bool hasGaps() const { return received_ < span_; }

  // How many sequences have left the window without their packet since this was last asked.
  uint32_t takeLost();

 private:
  void slide(size_t distance);

  // Its size is a power of two, so a sequence keeps its place across the wrap. Slots that are not covered are fresh.
  std::vector<Slot> ring_;
  size_t size_ = 0;
  uint16_t base_ = 0;
  size_t span_ = 0;
  size_t received_ = 0;  // of the covered sequences
  uint32_t lost_ = 0;
};

}  // namespace sorvan
