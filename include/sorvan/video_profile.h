#pragma once

#include <cstdint>

namespace sorvan {

/// The capture and encoding format that a video profile id stands for, as IRtcEngineEx::queryVideoProfile() fills it.
struct VideoProfile {
  /// No profile names a codec: a lookup leaves this field as it was.
  int32_t codec = -1;
  int32_t width = -1;
  int32_t height = -1;
  /// In kbit/s.
  int32_t bitrate = -1;
  int32_t frameRate = -1;
};

}  // namespace sorvan
