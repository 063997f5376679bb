#include "commons/platform/uuid.h"

#include <sys/random.h>

#include <array>
#include <cstdint>

#include "commons/util/hex_digit.h"

namespace sorvan {

std::string generate_uuid() {
  std::array<uint8_t, 16> bytes{};
  if (getentropy(bytes.data(), bytes.size()) != 0) return {};
  bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4, random
  bytes[8] = (bytes[8] & 0x3F) | 0x80;  // the variant of RFC 4122

  std::string text;
  for (const uint8_t byte : bytes) append_hex(text, byte);
  return text;
}

}  // namespace sorvan
