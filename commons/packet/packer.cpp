#include "commons/packet/packer.h"

#include <cstring>

namespace sorvan {

bool packer::pack() {
  if (position_ > wire::kMaxCount) overflowed_ = true;
  length_ = overflowed_ ? 0 : static_cast<uint16_t>(position_);
  std::memcpy(data_, &length_, sizeof length_);
  return !overflowed_;
}

void packer::push(std::string_view text) {
  if (push_count(text.size())) append(text);
}

void packer::grow(size_t needed) {
  constexpr size_t kGrowthFactor = 4;
  std::vector<char> larger(std::max(needed, capacity_ * kGrowthFactor));
  std::memcpy(larger.data(), data_, position_);
  heap_ = std::move(larger);
  data_ = heap_.data();
  capacity_ = heap_.size();
}

bool packer::push_count(size_t count) {
  if (count > wire::kMaxCount) overflowed_ = true;
  if (!overflowed_) push(static_cast<uint16_t>(count));
  return !overflowed_;
}

}  // namespace sorvan
