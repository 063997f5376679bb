#pragma once

#include <cstdint>

namespace sorvan {

// What one pong tells about a relay link.
struct KavQosData {
  int32_t rtt = 0;  // this pong's own, in ms; may be 0 or negative
  // The latest loss in percent. Where one packet more arrived than was sent, a number above 100.
  int32_t uplink = 0;
  int32_t downlink = 0;
};

}  // namespace sorvan
