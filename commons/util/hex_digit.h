#pragma once

#include <cstdint>
#include <string>

namespace sorvan {

// Upper case, for a value of 0 to 15.
constexpr char to_hex_digit(uint8_t value) { return static_cast<char>(value < 10 ? '0' + value : 'A' + value - 10); }

// Letters count on past F, and any other character stands for itself.
constexpr uint8_t from_hex_digit(char digit) {
  if (digit >= 'A' && digit <= 'Z') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'z') return digit - 'a' + 10;
  if (digit >= '0' && digit <= '9') return digit - '0';
  return digit;
}

inline void append_hex(std::string& text, uint8_t byte) { text += {to_hex_digit(byte >> 4), to_hex_digit(byte & 0xF)}; }

}  // namespace sorvan
