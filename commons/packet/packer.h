#pragma once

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
  packer();

  // Writes the total length in front. False when it, or a count, does not fit in 16 bits: nothing may be sent then.
  [[nodiscard]] bool pack();

  // The packet as of the last pack(); empty before that, and when it failed.
  std::string_view bytes() const { return {buffer_.data(), length_}; }
  uint16_t length() const { return length_; }

  // Bytes without a count in front.
  void append(std::string_view bytes) { buffer_.append(bytes); }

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
  bool push_count(size_t count);

  void push_counted(const auto& elements) {
    if (!push_count(elements.size())) return;
    for (const auto& element : elements) push(element);
  }

  std::string buffer_;
  uint16_t length_ = 0;
  bool overflowed_ = false;
};

}  // namespace sorvan
