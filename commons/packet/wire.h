// What the packer and the unpacker agree on. Integers are little-endian; a string or a container is a 16-bit count
// and then its elements; a record, a pair or a std::array is its members, back to back.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace sorvan::wire {

static_assert(std::endian::native == std::endian::little, "integers are copied as they lie in memory");

inline constexpr size_t kLengthSize = sizeof(uint16_t);
inline constexpr size_t kHeaderSize = 3 * sizeof(uint16_t);  // total length, service type, uri
inline constexpr size_t kMaxCount = std::numeric_limits<uint16_t>::max();

template <class T>
concept scalar = std::is_integral_v<T> || std::is_enum_v<T>;

// Lists its fields, in wire order, with: static auto fields(auto& self) { return std::tie(self.a, self.b); }
template <class T>
concept record = requires(T& value) {
  T::fields(value);
};

}  // namespace sorvan::wire
