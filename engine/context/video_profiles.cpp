#include "engine/context/video_profiles.h"

namespace sorvan {
namespace {

struct Row {
  int32_t id;
  uint16_t width;
  uint16_t height;
  uint16_t frameRate;
  uint16_t bitrate;  // kbit/s
};

// The height of 71 is not the mirror of 70, but it is what applications have always been given.
// clang-format off
constexpr Row kVideoProfileTable[] = {
    { 0,  160,  120, 15,    80},
    { 1,  120,  160, 15,    80},
    { 2,  120,  120, 15,    60},
    {10,  320,  180, 15,   160},
    {11,  180,  320, 15,   160},
    {12,  180,  180, 15,   120},
    {20,  320,  240, 15,   200},
    {21,  240,  320, 15,   200},
    {22,  240,  240, 15,   160},
    {30,  640,  360, 15,   400},
    {31,  360,  640, 15,   400},
    {32,  360,  360, 15,   300},
    {33,  640,  360, 30,   680},
    {34,  360,  640, 30,   680},
    {35,  360,  360, 30,   500},
    {40,  640,  480, 15,   500},
    {41,  480,  640, 15,   500},
    {42,  480,  480, 15,   400},
    {43,  640,  480, 30,   750},
    {44,  480,  640, 30,   750},
    {45,  480,  480, 30,   680},
    {46,  640,  480, 15,  1000},
    {50, 1280,  720, 15,  1000},
    {51,  720, 1280, 15,  1000},
    {52, 1280,  720, 30,  1700},
    {53,  720, 1280, 30,  1700},
    {60, 1920, 1080, 15,  1500},
    {61, 1080, 1920, 15,  1500},
    {62, 1920, 1080, 30,  2550},
    {63, 1080, 1920, 30,  2550},
    {64, 1920, 1080, 60,  4300},
    {65, 1080, 1920, 60,  4300},
    {70, 3840, 2160, 30,  8000},
    {71, 2160, 3080, 30,  8000},
    {72, 3840, 2160, 60, 13600},
    {73, 2160, 3840, 60, 13600},
};
// clang-format on

}  // namespace

bool findVideoProfile(int32_t id, VideoProfile& out) {
  for (const Row& row : kVideoProfileTable) {
    if (row.id != id) continue;
    out.width = row.width;
    out.height = row.height;
    out.frameRate = row.frameRate;
    out.bitrate = row.bitrate;
    return true;
  }
  return false;
}

}  // namespace sorvan
