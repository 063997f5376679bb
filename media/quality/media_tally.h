#pragma once

#include <cstdint>

#include "media/packets/video_stats.h"

namespace sorvan {

class CallReporter;
struct AudioPlayoutCounters;

// What the call's media has done between two counter reports: its packets, and the sums of the library's reports.
class MediaTally {
 public:
  struct Packets {
    uint32_t sent = 0;
    uint32_t sendFailures = 0;
    uint32_t received = 0;
    uint32_t consumed = 0;  // by a filter, on the way in
  };

  void add(const AudioPlayoutCounters& playout);
  void add(const PVideoStats::LocalSummary& local);
  void add(const PVideoStats::RemoteSummary& remote);

  // `intervalMs` is how long the packets were counted for; the library's reports bring their own.
  void writeCounters(CallReporter& reporter, int32_t intervalMs) const;

  Packets audio;  // of those sent, only the regular ones
  Packets video;
  uint32_t otherAudioSent = 0;

 private:
  struct Playout {
    int64_t underruns, receivedPackets, lostPackets, decodedFrames, concealedFrames, playedFrames, intervalMs;
  };

  struct Stream {
    void add(const PVideoStats::SentCounts& counts);

    int64_t bytes, frames, packets;
  };

  struct Encoder {
    int64_t width, height;  // the latest
    int64_t capturedFrames, preprocessedFrames, encodedFrames, droppedFrames, renderedFrames, encodeMs, intervalMs;
    Stream high, low;
  };

  struct Decoder {
    int64_t packets, failedFrames, decodedFrames, droppedFrames, renderedFrames, decodeMs, intervalMs;
  };

  void writePlayout(CallReporter& reporter) const;
  void writeEncoder(CallReporter& reporter) const;
  void writeDecoder(CallReporter& reporter) const;
  void writePackets(CallReporter& reporter, int32_t intervalMs) const;

  Playout playout_{};
  Encoder encoder_{};
  Decoder decoder_{};
};

}  // namespace sorvan
