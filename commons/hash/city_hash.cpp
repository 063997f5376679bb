// The shifts, rotations and offsets here mean nothing by themselves: they are the algorithm.
#include "commons/hash/city_hash.h"

#include <bit>
#include <cstring>
#include <utility>

namespace sorvan {
namespace {

static_assert(std::endian::native == std::endian::little);

using std::rotr;

constexpr uint64_t k0 = 0xc3a5c85c97cb3127;
constexpr uint64_t k1 = 0xb492b66fbe98f273;
constexpr uint64_t k2 = 0x9ae16a3b2f90404f;
constexpr uint64_t kMixMultiplier = 0x9ddfea08eb382d69;
constexpr size_t kBlockSize = 64;

struct lanes {
  uint64_t first;
  uint64_t second;
};

template <class Word = uint64_t>
uint64_t load(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

uint64_t reverse_bytes(uint64_t value) { return __builtin_bswap64(value); }

uint64_t shift_mix(uint64_t value) { return value ^ (value >> 47); }

// Folds 128 bits into 64.
uint64_t mix(uint64_t low, uint64_t high, uint64_t multiplier = kMixMultiplier) {
  const uint64_t a = shift_mix((low ^ high) * multiplier);
  return shift_mix((high ^ a) * multiplier) * multiplier;
}

uint64_t hash_up_to_16(const char* bytes, size_t length) {
  const uint64_t multiplier = k2 + length * 2;
  if (length >= 8) {
    const uint64_t a = load(bytes) + k2;
    const uint64_t b = load(bytes + length - 8);
    return mix(rotr(b, 37) * multiplier + a, (rotr(a, 25) + b) * multiplier, multiplier);
  }
  if (length >= 4) return mix(length + (load<uint32_t>(bytes) << 3), load<uint32_t>(bytes + length - 4), multiplier);
  if (length == 0) return k2;
  const uint64_t y = load<uint8_t>(bytes) + (load<uint8_t>(bytes + length / 2) << 8);
  const uint64_t z = length + (load<uint8_t>(bytes + length - 1) << 2);
  return shift_mix((y * k2) ^ (z * k0)) * k2;
}

uint64_t hash_17_to_32(const char* bytes, size_t length) {
  const uint64_t multiplier = k2 + length * 2;
  const uint64_t a = load(bytes) * k1;
  const uint64_t b = load(bytes + 8);
  const uint64_t c = load(bytes + length - 8) * multiplier;
  const uint64_t d = load(bytes + length - 16) * k2;
  return mix(rotr(a + b, 43) + rotr(c, 30) + d, a + rotr(b + k2, 18) + c, multiplier);
}

uint64_t hash_33_to_64(const char* bytes, size_t length) {
  const char* end = bytes + length;
  const uint64_t multiplier = k2 + length * 2;
  const uint64_t a = load(bytes) * k2;
  const uint64_t b = load(bytes + 8);
  const uint64_t c = load(end - 24);
  const uint64_t d = load(end - 32);
  const uint64_t e = load(bytes + 16) * k2;
  const uint64_t f = load(bytes + 24) * 9;
  const uint64_t g = load(end - 8);
  const uint64_t h = load(end - 16) * multiplier;

  const uint64_t u = rotr(a + g, 43) + (rotr(b, 30) + c) * 9;
  const uint64_t v = ((a + g) ^ d) + f + 1;
  const uint64_t w = reverse_bytes((u + v) * multiplier) + h;
  const uint64_t x = rotr(e + f, 42) + c;
  const uint64_t y = (reverse_bytes((v + w) * multiplier) + g) * multiplier;
  const uint64_t z = e + f + c;
  const uint64_t folded = reverse_bytes((x + z) * multiplier + y) + b;
  return shift_mix((z + folded) * multiplier + d + h) * multiplier + x;
}

// Stirs 32 bytes into two seeds.
lanes absorb(const char* bytes, uint64_t a, uint64_t b) {
  const uint64_t start = a + load(bytes);
  const uint64_t sum = start + load(bytes + 8) + load(bytes + 16);
  const uint64_t last = load(bytes + 24);
  return {sum + last, rotr(b + start + last, 21) + rotr(sum, 44) + start};
}

// The last 64 bytes seed the state, which then takes in every block that ends before the input does.
uint64_t hash_over_64(const char* bytes, size_t length) {
  const char* end = bytes + length;
  uint64_t x = load(end - 40);
  uint64_t y = load(end - 16) + load(end - 56);
  uint64_t z = mix(load(end - 48) + length, load(end - 24));
  lanes v = absorb(end - 64, length, z);
  lanes w = absorb(end - 32, y + k1, x);
  x = x * k1 + load(bytes);

  for (size_t offset = 0; offset + kBlockSize < length; offset += kBlockSize) {
    const char* block = bytes + offset;
    x = (rotr(x + y + v.first + load(block + 8), 37) * k1) ^ w.second;
    y = rotr(y + v.second + load(block + 48), 42) * k1 + v.first + load(block + 40);
    z = rotr(z + w.first, 33) * k1;
    v = absorb(block, v.second * k1, x + w.first);
    w = absorb(block + 32, z + w.second, y + load(block + 16));
    std::swap(z, x);
  }
  return mix(mix(v.first, w.first) + shift_mix(y) * k1 + z, mix(v.second, w.second) + x);
}

uint64_t hash(const char* bytes, size_t length) {
  if (length <= 16) return hash_up_to_16(bytes, length);
  if (length <= 32) return hash_17_to_32(bytes, length);
  if (length <= 64) return hash_33_to_64(bytes, length);
  return hash_over_64(bytes, length);
}

}  // namespace

uint64_t CityHash64WithSeed(const char* bytes, size_t length, uint64_t seed) {
  return mix(hash(bytes, length) - k2, seed);
}

}  // namespace sorvan
