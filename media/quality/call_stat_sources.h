#pragma once

#include <cstdint>
#include <functional>

namespace sorvan {

class CallReporter;
class IPacketObserverFilter;
struct MediaStatistics;

// The parts of a call that its statistics read and write. They all outlive the statistics.
struct CallStatSources {
  struct DirectPath {
    uint32_t txBytes = 0;  // wraps
    uint32_t delayMs = 0;  // 0 unless exactly one peer is connected
  };

  // Each a Quality.
  struct LinkLevels {
    int32_t uplink = 0;
    int32_t downlink = 0;
  };

  // False when the media library has no answer.
  std::function<bool(MediaStatistics&)> mediaStatistics;
  std::function<uint32_t()> remoteUserCount;

  // The rest are empty in a call without that part.
  CallReporter* reporter = nullptr;
  IPacketObserverFilter* packetStage = nullptr;
  std::function<DirectPath()> directPath = nullptr;
  std::function<LinkLevels()> linkLevels = nullptr;  // the network observer's
};

}  // namespace sorvan
