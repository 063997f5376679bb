// Who meets where in the tests of whole calls.
#pragma once

#include <cstdint>

namespace sorvan::test {

inline constexpr char kChannel[] = "lobby";
inline constexpr char kSecret[] = "open sesame";

inline constexpr uint32_t kAlice = 11;
inline constexpr uint32_t kBob = 22;
inline constexpr uint32_t kCarol = 33;

}  // namespace sorvan::test
