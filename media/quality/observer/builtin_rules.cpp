/*
 * Lays down which codec, how many frames a packet and how much interleave go with a pair of
 * networks and a loss, and hands each table out as a list of rules. There is one table for audio,
 * one for video and one for poor devices; the choice between them is left to the caller. Within a
 * table the rows go by networks first and by rising loss after that, and the lists keep this order
 * because the first fit counts.
 */
#include "media/quality/observer/builtin_rules.h"

#include <span>

namespace sorvan::rtc::netob {
namespace {

// These lists appear in reports as they stand, so two that match the same networks are still not the same.
constexpr char kFixed[] = "WIFI/LAN/NULL";
constexpr char kMobile[] = "3G/4G";
constexpr char kFast[] = "3G/4G/WIFI/LAN/NULL";
constexpr char kSlow[] = "2G/2.5G/2.75G";
constexpr char kSlowOrFast[] = "2G/2.5G/2.75G/3G/4G/WIFI/LAN/NULL";
constexpr char k2GOrFast[] = "2G/3G/4G/WIFI/LAN/NULL";
constexpr char k2G[] = "2G";
constexpr char kAny[] = "2G/2.5G/2.75G/3G/4G/WIFI/NULL";

// The tables fill this by position, so a moved field means changing each row. The lower loss bound
// is exclusive and the upper one inclusive: with 0 to 15 followed by 15 to 30, a loss of 15 still
// belongs to the first band.
struct Row {
  const char* localNetworks;
  const char* peerNetworks;
  const char* codec;
  int32_t lossAbove;
  int32_t lossUpTo;
  int32_t frames;
  int32_t interleave;
  int32_t holdSeconds;
  int32_t minJitterMs;
};

// clang-format off
constexpr Row kAudio[] = {
    {kFixed,  kFixed,      "RUKO",  0, 15, 4, 2, 30,    0},
    {kFixed,  kFixed,      "RUKO", 15, 30, 6, 3, 45,    0},
    {kFixed,  kFixed,      "RUKO", 30, 99, 8, 5, 60,    0},
    {kMobile, kFast,       "RUKO",  0, 15, 4, 1, 30,    0},
    {kMobile, kFast,       "RUKO", 15, 30, 6, 3, 45,    0},
    {kMobile, kFast,       "ZEMA", 30, 99, 8, 6, 60,    0},
    {kFast,   kMobile,     "RUKO",  0, 15, 4, 1, 30,    0},
    {kFast,   kMobile,     "RUKO", 15, 30, 6, 3, 45,    0},
    {kFast,   kMobile,     "ZEMA", 30, 99, 8, 6, 60,    0},
    {kSlow,   kSlowOrFast, "ZEMA",  0, 15, 4, 0, 30,  800},
    {kSlow,   kSlowOrFast, "ZEMA", 15, 30, 6, 2, 45,  800},
    {kSlow,   kSlowOrFast, "ZEMA", 30, 99, 8, 4, 60,  800},
    {kFast,   kSlow,       "ZEMA",  0, 15, 4, 0, 30, 1200},
    {kFast,   kSlow,       "ZEMA", 14, 30, 6, 2, 45, 1200},
    {kFast,   kSlow,       "ZEMA", 30, 99, 8, 4, 60, 1200},
};

// The third block starts from kFixed where the audio table has kFast, so two mobile ends meet only
// the second block. Each row has a minimum jitter, unlike the audio rows between faster networks,
// where it is 0.
constexpr Row kVideo[] = {
    {kFixed,  kFixed,      "RUKO",  0, 15, 4, 2, 30,  300},
    {kFixed,  kFixed,      "RUKO", 15, 30, 6, 3, 45,  300},
    {kFixed,  kFixed,      "RUKO", 30, 99, 8, 5, 60,  300},
    {kMobile, kFast,       "RUKO",  0, 15, 4, 2, 30,  300},
    {kMobile, kFast,       "RUKO", 15, 30, 6, 3, 45,  300},
    {kMobile, kFast,       "ZEMA", 30, 99, 8, 5, 60,  300},
    {kFixed,  kMobile,     "RUKO",  0, 15, 4, 2, 30,  300},
    {kFixed,  kMobile,     "RUKO", 15, 30, 6, 3, 45,  300},
    {kFixed,  kMobile,     "ZEMA", 30, 99, 8, 5, 60,  300},
    {kSlow,   k2GOrFast,   "ZEMA",  0, 20, 6, 2, 30,  800},
    {kSlow,   k2GOrFast,   "ZEMA", 20, 99, 8, 4, 60,  800},
    {kFast,   k2G,         "ZEMA",  0, 20, 4, 0, 30, 1200},
    {kFast,   k2G,         "ZEMA", 20, 99, 8, 4, 60, 1200},
};

// Both network columns are the same throughout, so only the loss tells these rows apart. The
// interleave rises to 4 and then falls back to 2 and 0, while the frames stay at 8.
constexpr Row kPoorDevice[] = {
    {kAny,    kAny,        "ZEMA",  0, 15, 6, 2, 30,  400},
    {kAny,    kAny,        "ZEMA", 15, 30, 8, 4, 30,  400},
    {kAny,    kAny,        "ZEMA", 30, 50, 8, 2, 30,  400},
    {kAny,    kAny,        "ZEMA", 50, 99, 8, 0, 30,  400},
};
// clang-format on

std::vector<TacticRule> toRules(std::span<const Row> rows) {
  std::vector<TacticRule> rules;
  for (const Row& row : rows) {
    rules.push_back({.local_net_type = row.localNetworks,
                     .peer_net_type = row.peerNetworks,
                     .codec = row.codec,
                     .lost_3rd_min = row.lossAbove,
                     .lost_3rd_max = row.lossUpTo,
                     .frame_count = row.frames,
                     .frame_interleave = row.interleave,
                     .silence_duration = row.holdSeconds,
                     .min_jitter = row.minJitterMs});
  }
  return rules;
}

}  // namespace

std::vector<TacticRule> builtinAudioRules() { return toRules(kAudio); }
std::vector<TacticRule> builtinVideoRules() { return toRules(kVideo); }
std::vector<TacticRule> builtinPoorDeviceRules() { return toRules(kPoorDevice); }

}  // namespace sorvan::rtc::netob
