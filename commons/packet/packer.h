#pragma once

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "commons/packet/wire.h"

namespace sorvan {

// Writes the fields of one packet behind room for its total length.
class packer {
 public:
  packer() = default;
  packer(const packer&) = delete;
  packer& operator=(const packer&) = delete;

  // Writes the total length in front. False when it, or a count, does not fit in 16 bits: nothing may be sent then.
  [[nodiscard]] bool pack();

  // The packet as of the last pack(); empty before that, and when it failed.
  std::string_view bytes() const { return {data_, length_}; }
  uint16_t length() const { return length_; }

  // Bytes without a count in front.
  void append(std::string_view bytes) {
    if (bytes.size() > capacity_ - position_) grow(position_ + bytes.size());
    std::copy(bytes.begin(), bytes.end(), data_ + position_);
    position_ += bytes.size();
  }

  template <class T>
  packer& operator<<(const T& value) {
    push(value);
    return *this;
  }

  template <wire::scalar T>
  void push(T value) {
    append({reinterpret_cast<const char*>(&value), sizeof value});
  }

  void push(std::string_view text);

  template <class T>
  void push(const std::vector<T>& elements) {
    push_counted(elements);
  }

  template <class T>
  void push(const std::set<T>& elements) {
    push_counted(elements);
  }

  template <class Key, class Value>
  void push(const std::map<Key, Value>& entries) {
    push_counted(entries);
  }

  template <class T, size_t N>
  void push(const std::array<T, N>& elements) {
    for (const auto& element : elements) push(element);
  }

  template <class First, class Second>
  void push(const std::pair<First, Second>& pair) {
    *this << pair.first << pair.second;
  }

  template <class... Fields>
  void push(const std::tuple<Fields...>& fields) {
    std::apply([&](const auto&... field) { (push(field), ...); }, fields);
  }

  template <wire::record T>
  void push(const T& record) {
    push(T::fields(record));
  }

 private:
  // Any packet that fits a datagram is written without an allocation.
  static constexpr size_t kInlineCapacity = 1500;

  void grow(size_t needed);
  bool push_count(size_t count);

  void push_counted(const auto& elements) {
    if (!push_count(elements.size())) return;
    for (const auto& element : elements) push(element);
  }

  std::array<char, kInlineCapacity> inline_;
  std::vector<char> heap_;
  char* data_ = inline_.data();  // one of the two
  size_t capacity_ = kInlineCapacity;
  size_t position_ = wire::kLengthSize;
  uint16_t length_ = 0;
  bool overflowed_ = false;
};

}  // namespace sorvan
