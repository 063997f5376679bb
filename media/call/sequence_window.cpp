/*
 * Slides a bitmap over a stream's 16-bit sequence numbers. In accept(), a newer packet first
 * resets the request records of what it skips, then pushes the oldest sequences out. Except after
 * a leap, those that never came count as lost until takeLost().
 */
#include "media/call/sequence_window.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace sorvan {

bool SequenceWindow::accept(uint16_t seq) {
  if (span_ == 0) base_ = seq;
  const size_t index = static_cast<uint16_t>(seq - base_);
  if (index >= span_ + kFutureSize) return false;

  // With span_ 10 and size_ 256, index 300 skips 290 sequences and slides by 45; 35 of the skipped
  // leave at once as lost.
  if (index > span_) openGaps(seq, index - span_);
  if (index >= size_) slide(index - size_ + 1);
  span_ = std::clamp(index + 1, span_, size_);
  if (arrived(seq)) return false;
  arrived(seq) = true;
  ++received_;
  return true;
}

void SequenceWindow::openGaps(uint16_t end, size_t count) {
  for (size_t age = 1; age <= std::min(count, kMendableSize); ++age) gaps_[(end - age) % kMendableSize] = {};
}

void SequenceWindow::slide(size_t distance) {
  // A leap over the whole window is a break in the numbering rather than a loss.
  const bool isLeap = distance >= size_;
  for (size_t i = 0; i < std::min(distance, size_); ++i) {
    if (arrived(base_ + i)) {
      arrived(base_ + i) = false;
      --received_;
    } else if (!isLeap) {
      ++lost_;
    }
  }
  base_ += distance;
}

// lost_ stays, so earlier losses are still reported.
void SequenceWindow::restart() {
  std::fill(ring_.begin(), ring_.end(), false);
  span_ = 0;
  received_ = 0;
}

void SequenceWindow::grow(size_t size) {
  size_ = std::clamp(size, size_, kMaxSize);
  if (size_ <= ring_.size()) return;

  const std::vector<bool> old = std::exchange(ring_, std::vector<bool>(std::bit_ceil(size_)));
  // A wider mask can give a sequence another place, so each covered bit is moved.
  for (uint16_t seq = base_; seq != next(); ++seq) arrived(seq) = old[seq & (old.size() - 1)];
}

uint32_t SequenceWindow::takeLost() { return std::exchange(lost_, 0); }

}  // namespace sorvan
