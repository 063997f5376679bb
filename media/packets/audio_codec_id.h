#pragma once

#include <cstdint>

namespace sorvan {

// How control and observation packets name an audio codec.
struct AudioCodecId {
  static constexpr uint8_t kHelp = 'T';  // only in a codec fallback
  static constexpr uint8_t kOpus = 'x';
  static constexpr uint8_t kRuko = 'U';
  static constexpr uint8_t kSilk = 'S';
  static constexpr uint8_t kZema = 'R';
};

}  // namespace sorvan
