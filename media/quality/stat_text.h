#pragma once

#include <cstdint>
#include <string>

namespace sorvan {

// As in "1h2m5s", "1m0s" and "59s".
std::string durationText(uint32_t seconds);

// As in "1023", "2.0K" and "1.0M". What follows the point is the remainder in the next smaller unit, so 1536 is
// "1.512K".
std::string sizeText(uint64_t size);

}  // namespace sorvan
