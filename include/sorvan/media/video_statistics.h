/// @file
/// What a media library reports about video. Counts cover the record's `intervalMs`.
#pragma once

#include <cstdint>

namespace sorvan {

struct SentStreamStatistics {
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t codec = 0;
  uint32_t bytes = 0;
  uint32_t frames = 0;
  uint32_t quantizer = 0;
  uint32_t packets = 0;
};

/// What the library has learned of the way to the receivers, and how it answers.
struct VideoUplinkStatistics {
  uint32_t rttMs = 0;
  uint32_t lossPercent = 0;
  uint32_t bandwidthKbps = 0;  ///< An estimate.
  uint32_t targetKbps = 0;
  uint32_t fecLevel = 0;
  uint32_t keyFrames = 0;
};

struct VideoEncoderCounters {
  uint16_t captureWidth = 0;
  uint16_t captureHeight = 0;
  uint16_t capturedFrames = 0;
  uint16_t preprocessedFrames = 0;
  uint16_t encodedFrames = 0;
  uint16_t droppedFrames = 0;
  uint16_t renderedFrames = 0;
  uint16_t encodeMs = 0;
};

struct LocalVideoStatistics {
  SentStreamStatistics high;
  SentStreamStatistics low;
  VideoUplinkStatistics uplink;
  uint32_t intervalMs = 0;
  VideoEncoderCounters encoder;
};

struct VideoDecoderCounters {
  uint16_t packets = 0;
  uint16_t failedFrames = 0;
  uint16_t decodedFrames = 0;
  uint16_t droppedFrames = 0;
  uint16_t renderedFrames = 0;
  uint16_t decodeMs = 0;
};

struct RemoteVideoStatistics {
  uint32_t uid = 0;  ///< An entry with 0 is skipped.
  uint32_t rttMs = 0;
  uint32_t bytes = 0;
  uint32_t frames = 0;
  uint32_t packets = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t lossPercent = 0;
  uint32_t stream = 0;  ///< The VideoStreamType that is arriving.
  uint32_t delayMs = 0;
  uint32_t frozenMs = 0;
  uint32_t intervalMs = 0;
  VideoDecoderCounters decoder;
};

}  // namespace sorvan
