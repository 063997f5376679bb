#pragma once

namespace sorvan {

inline constexpr int kBitsPerByte = 8;
inline constexpr int kBitsPerKilobit = 1000;
inline constexpr int kBytesPerKilobyte = 1024;
inline constexpr int kHundredPercent = 100;

}  // namespace sorvan
