#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>

namespace sorvan::test {

// The standard's distributions differ between libraries, and a seed has to mean the same everywhere.
class Dice {
 public:
  explicit Dice(uint32_t seed) : random_(seed) {}

  uint32_t any() { return static_cast<uint32_t>(random_()); }
  // Both ends included.
  uint32_t between(uint32_t least, uint32_t most) { return least + any() % (most - least + 1); }
  bool oneIn(uint32_t count) { return any() % count == 0; }
  auto& pick(auto& choices) { return choices[any() % std::size(choices)]; }

 private:
  std::mt19937 random_;
};

}  // namespace sorvan::test
