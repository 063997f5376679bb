#pragma once

#include <cstdint>

#include "sorvan/video_profile.h"

namespace sorvan {

// The fixed table's row, or false with `out` untouched. Components ask EngineContext::getVideoProfile(), which also
// applies the device's bitrate.
bool findVideoProfile(int32_t id, VideoProfile& out);

}  // namespace sorvan
