// What all measurements share.
#pragma once

#include <algorithm>
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace sorvan::bench {

using namespace std::chrono_literals;

using Microseconds = std::chrono::duration<double, std::micro>;
using Samples = std::vector<double>;

inline constexpr auto kPatience = 10s;

// What every measured packet carries.
inline const std::string kPayload = [] {
  constexpr size_t kSize = 1000;
  std::string bytes;
  while (bytes.size() < kSize) bytes.push_back(static_cast<char>(bytes.size()));
  return bytes;
}();

// As the default video profile fills them.
inline constexpr uint8_t kPacketsPerFrame = 4;

// A figure counts only if the work was really done, so anything amiss ends the run.
inline void require(bool holds, const char* otherwise) {
  if (!holds) throw std::runtime_error(otherwise);
}

// Looks now and then. A thread that is woken instead would put the cost of waking it on the one that is measured.
void await(const auto& condition, const char* otherwise) {
  constexpr auto kBetweenLooks = 200us;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  do {
    require(std::chrono::steady_clock::now() < deadline, otherwise);
    std::this_thread::sleep_for(kBetweenLooks);
  } while (!condition());
}

inline std::chrono::nanoseconds toDuration(const timespec& time) {
  return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

inline std::chrono::nanoseconds readClock(clockid_t clock) {
  timespec time{};
  require(clock_gettime(clock, &time) == 0, "cannot read a clock");
  return toDuration(time);
}

inline double percentile(Samples samples, size_t percent) {
  std::sort(samples.begin(), samples.end());
  return samples.at(samples.size() * percent / 100);
}

inline double median(const Samples& samples) { return percentile(samples, 50); }

}  // namespace sorvan::bench
