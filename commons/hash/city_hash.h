#pragma once

#include <cstddef>
#include <cstdint>

namespace sorvan {

// The seeded 64-bit hash of CityHash 1.1. Services find a vendor's documents by it, so its values must never change.
uint64_t CityHash64WithSeed(const char* bytes, size_t length, uint64_t seed);

}  // namespace sorvan
