#pragma once

#include <cstdint>

namespace sorvan {

struct SdkVersion {
  const char* text;
  int32_t build;
  const char* date;
  const char* time;
};

inline constexpr SdkVersion kSdkVersion{.text = "1.5.2", .build = 135, .date = "Jul 22 2016", .time = "12:21:19"};

// The version's text, and its build number for a caller that wants it.
inline const char* getSdkVersion(int32_t* build = nullptr) {
  if (build != nullptr) *build = kSdkVersion.build;
  return kSdkVersion.text;
}

}  // namespace sorvan
