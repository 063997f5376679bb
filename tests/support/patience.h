#pragma once

#include <chrono>

namespace sorvan::test {

// How long, on the real clock, a test waits for what is bound to happen. Only a test that fails takes this long.
inline constexpr int kPatienceMs = 60'000;
inline constexpr std::chrono::milliseconds kPatience{kPatienceMs};

}  // namespace sorvan::test
