#pragma once

#include <cstdint>
#include <vector>

#include "sorvan/media/video_statistics.h"

namespace sorvan {

// The media library's video statistics with its counts turned into rates. It never travels on the wire.
struct PVideoStats {
  struct SentStream {
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t codec = 0;
    uint32_t kbps = 0;
    uint32_t frameRate = 0;
    uint32_t quantizer = 0;
    uint32_t packetRate = 0;
  };

  struct Local {
    SentStream high;
    SentStream low;
    VideoUplinkStatistics uplink;
    uint16_t intervalMs = 0;
    VideoEncoderCounters encoder;
  };

  struct Remote {
    static constexpr uint32_t kLowStream = 0x1;
    static constexpr uint32_t kMuted = 0x2;

    uint32_t uid = 0;
    uint32_t rttMs = 0;
    uint32_t kbps = 0;
    uint32_t frameRate = 0;
    uint32_t packetRate = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t lossPercent = 0;
    uint32_t bytes = 0;
    uint32_t flags = 0;
    uint32_t delayMs = 0;
    uint32_t frozenMs = 0;
    uint32_t intervalMs = 0;
    VideoDecoderCounters decoder;
  };

  struct SentCounts {
    uint32_t bytes = 0;
    uint32_t frames = 0;
    uint32_t packets = 0;
  };

  // The raw counts, which the call statistics add up over several records.
  struct LocalSummary {
    VideoEncoderCounters encoder;
    SentCounts high;
    SentCounts low;
    uint32_t intervalMs = 0;
  };

  struct RemoteSummary {
    VideoDecoderCounters decoder;  // summed over the remote users
    uint32_t intervalMs = 0;       // the longest of theirs
  };

  Local local;
  std::vector<Remote> remotes;
  LocalSummary localSummary;
  RemoteSummary remoteSummary;
};

}  // namespace sorvan
