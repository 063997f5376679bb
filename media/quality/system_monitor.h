#pragma once

#include <cstdint>

#include "commons/signal/has_slots.h"
#include "media/packets/endpoint_quality.h"
#include "media/quality/call_stat_sources.h"
#include "sorvan/media/chat_engine.h"

namespace sorvan {

class CallContext;
struct perf_counter_data;

// Judges whether this device keeps up with the call: by the pace of the audio devices, and by how late the engine's
// queues and its timer run. It publishes its verdict as endpointQuality, and keeps the counters of these figures.
// It measures no processor load and probes no host.
class SystemMonitor : public sigslot::has_slots {
 public:
  // How long packets have taken to pass a filter chain since the last tick.
  struct ChainTime {
    void add(uint64_t passMs) {
      ++packets;
      ms += static_cast<int64_t>(passMs);
    }

    int64_t packets = 0;
    int64_t ms = 0;
  };

  struct ChainTimes {
    ChainTime sentAudio;
    ChainTime receivedAudio;
    ChainTime sentVideo;
    ChainTime receivedVideo;
  };

  static constexpr int32_t kTickMs = 2000;

  // Publishes that nothing is known yet. `sources` outlives it.
  SystemMonitor(CallContext& context, const CallStatSources& sources);

  ChainTimes& chainTimes() { return chainTimes_; }

  // `elapsedMs` should be kTickMs; the difference counts against the device. The first tick only gathers figures.
  void onTick(int32_t elapsedMs);

 private:
  void measureAudio(int32_t elapsedMs);
  void takeChainTimes(int32_t elapsedMs);
  void countDelays(const perf_counter_data& queues, int32_t timerJitterMs) const;
  void judge(int32_t queueDelayMs, int32_t threadDelayMs, int32_t timerJitterMs);
  void publish(const EndpointQualityData& quality);
  void onCountersReported();

  CallContext& context_;
  const CallStatSources& sources_;
  MediaStatistics previous_;
  int64_t recordingRate_ = 0;  // frames a second
  int64_t playoutRate_ = 0;
  ChainTimes chainTimes_;
  bool isFirstTick_ = true;
};

}  // namespace sorvan
