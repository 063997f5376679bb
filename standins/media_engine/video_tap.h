// For a benchmark, which must not measure the stand-in media library's checks and counts.
#pragma once

#include <string_view>

#include "sorvan/media/media_library.h"

namespace sorvan::standin {

using VideoTap = void (*)(std::string_view payload);

}  // namespace sorvan::standin

// From now on every engine hands the video that it is given to `tap`, and does nothing else with it. Null ends that.
SORVAN_MEDIA_EXPORT void setStandinVideoTap(sorvan::standin::VideoTap tap);
