/*
 * Turns bytes into lowercase hex text and back.
 */
#pragma once

#include <string>
#include <string_view>

namespace sorvan::test {

inline std::string toHex(std::string_view bytes) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string hex;
  // Unsigned, or bytes from 0x80 up could give a negative index; 0xAF gives 10 and 15, hence "af".
  for (const unsigned char byte : bytes) hex += {kDigits[byte >> 4], kDigits[byte & 0xF]};
  return hex;
}

// Spaces may set the fields apart.
inline std::string fromHex(std::string hex) {
  std::erase(hex, ' ');
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

}  // namespace sorvan::test
