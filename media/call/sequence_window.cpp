#include "media/call/sequence_window.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace sorvan {
namespace {

constexpr size_t kFutureSize = 0x10000 - SequenceWindow::kMaxSize;

}  // namespace

bool SequenceWindow::accept(uint16_t seq) {
  if (span_ == 0) base_ = seq;
  const size_t index = static_cast<uint16_t>(seq - base_);
  if (index >= span_ + kFutureSize) return false;

  if (index >= size_) slide(index - size_ + 1);
  span_ = std::clamp(index + 1, span_, size_);
  if (std::exchange(slot(seq).received, true)) return false;
  ++received_;
  return true;
}

void SequenceWindow::slide(size_t distance) {
  // A leap over the whole window is a break in the numbering rather than a loss.
  const bool isLeap = distance >= size_;
  for (size_t i = 0; i < std::min(distance, size_); ++i) {
    if (std::exchange(slot(base_ + i), {}).received) {
      --received_;
    } else if (!isLeap) {
      ++lost_;
    }
  }
  base_ += distance;
}

void SequenceWindow::restart() {
  std::fill(ring_.begin(), ring_.end(), Slot{});
  span_ = 0;
  received_ = 0;
}

void SequenceWindow::grow(size_t size) {
  size_ = std::clamp(size, size_, kMaxSize);
  if (size_ <= ring_.size()) return;

  const std::vector<Slot> old = std::exchange(ring_, std::vector<Slot>(std::bit_ceil(size_)));
  for (uint16_t seq = base_; seq != next(); ++seq) slot(seq) = old[seq & (old.size() - 1)];
}

uint32_t SequenceWindow::takeLost() { return std::exchange(lost_, 0); }

}  // namespace sorvan
