#pragma once

#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "commons/packet/wire.h"

namespace sorvan {

// Reads fields from borrowed bytes that it does not trust. From the first read that does not fit on, every value is
// zero or empty and ran_short() holds.
class unpacker {
 public:
  explicit unpacker(std::string_view bytes, size_t position = 0) : bytes_(bytes) { seek(position); }

  std::string_view bytes() const { return bytes_; }
  size_t length() const { return bytes_.size(); }
  size_t position() const { return position_; }
  size_t remaining() const { return length() - position_; }
  bool ran_short() const { return ran_short_; }

  void seek(size_t position) { position_ = position < length() ? position : length(); }

  uint8_t pop_uint8() { return pop<uint8_t>(); }
  uint16_t pop_uint16() { return pop<uint16_t>(); }
  uint32_t pop_uint32() { return pop<uint32_t>(); }
  uint64_t pop_uint64() { return pop<uint64_t>(); }
  std::string pop_string() { return pop<std::string>(); }

  // The next `count` bytes, in place.
  std::string_view pop_bytes(size_t count);

  template <class T>
  T pop() {
    T value{};
    read(value);
    return value;
  }

  // A container keeps what it held, and gains the elements that were read whole.
  template <class T>
  unpacker& operator>>(T&& value) {
    read(value);
    return *this;
  }

 private:
  template <wire::scalar T>
  void read(T& value) {
    value = T{};
    if (const auto bytes = pop_bytes(sizeof value); !bytes.empty()) std::memcpy(&value, bytes.data(), sizeof value);
  }

  void read(bool& value) { value = pop_uint8() != 0; }
  void read(std::string& text) { text = pop_bytes(pop_uint16()); }

  template <class T>
  void read(std::vector<T>& elements) {
    read_counted<T>(elements);
  }

  template <class T>
  void read(std::set<T>& elements) {
    read_counted<T>(elements);
  }

  // A key that comes again keeps its first value.
  template <class Key, class Value>
  void read(std::map<Key, Value>& entries) {
    read_counted<std::pair<Key, Value>>(entries);
  }

  template <class T, size_t N>
  void read(std::array<T, N>& elements) {
    for (auto& element : elements) read(element);
  }

  template <class First, class Second>
  void read(std::pair<First, Second>& pair) {
    *this >> pair.first >> pair.second;
  }

  template <class... Fields>
  void read(std::tuple<Fields...>& fields) {
    std::apply([&](auto&... field) { (this->read(field), ...); }, fields);
  }

  template <wire::record T>
  void read(T& record) {
    *this >> T::fields(record);
  }

  // Reserves nothing: memory is spent on elements that arrived, never on what a count claims.
  template <class Element>
  void read_counted(auto& elements) {
    for (uint16_t count = pop_uint16(); count > 0; --count) {
      auto element = pop<Element>();
      if (ran_short_) return;
      elements.insert(elements.end(), std::move(element));
    }
  }

  std::string_view bytes_;
  size_t position_ = 0;
  bool ran_short_ = false;
};

inline std::string_view unpacker::pop_bytes(size_t count) {
  if (count > remaining()) {
    ran_short_ = true;
    position_ = length();
    return {};
  }
  position_ += count;
  return {bytes_.data() + position_ - count, count};
}

}  // namespace sorvan
