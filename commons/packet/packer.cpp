#include "commons/packet/packer.h"

#include <cstring>

namespace sorvan {
namespace {

// Any packet that fits a datagram is written with one allocation.
constexpr size_t kInitialCapacity = 1500;

}  // namespace

packer::packer() {
  buffer_.reserve(kInitialCapacity);
  buffer_.resize(wire::kLengthSize);
}

bool packer::pack() {
  if (buffer_.size() > wire::kMaxCount) overflowed_ = true;
  length_ = overflowed_ ? 0 : static_cast<uint16_t>(buffer_.size());
  std::memcpy(buffer_.data(), &length_, sizeof length_);
  return !overflowed_;
}

void packer::push(std::string_view text) {
  if (push_count(text.size())) append(text);
}

bool packer::push_count(size_t count) {
  if (count > wire::kMaxCount) overflowed_ = true;
  if (!overflowed_) push(static_cast<uint16_t>(count));
  return !overflowed_;
}

}  // namespace sorvan
