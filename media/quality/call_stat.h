#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "commons/time/event_timer.h"
#include "media/packets/media_records.h"
#include "media/quality/call_stat_sources.h"
#include "media/quality/media_tally.h"
#include "media/quality/system_monitor.h"
#include "media/quality/traffic_meter.h"

namespace sorvan {

struct RtcStats;

// Measures one call from its join to its end. The application gets its statistics at every tick, the reporter its
// counters at every third, and the log a summary now and then. On the worker thread.
class CallStat {
 public:
  // Zeroes the engine's traffic counters.
  CallStat(CallContext& context, CallStatSources sources);
  // Raises the application's leave event, with the final figures.
  ~CallStat();

  CallStat(const CallStat&) = delete;
  CallStat& operator=(const CallStat&) = delete;

  // Before a packet is sent.
  void onLocalAudioPacket(const audio_packet_t& packet);
  void onLocalVideoPacket(const video_packet_t& packet);
  // After it. `ms` is the time from its hand-over to its transmission.
  void onAudioSent(bool failed, uint64_t ms);
  void onVideoSent(bool failed, uint64_t ms);
  // After the receive chain, which took `ms` and may have taken the payload.
  void onAudioReceived(const audio_packet_t& packet, bool consumed, uint64_t ms);
  void onVideoReceived(bool consumed, uint64_t ms);

  void onBroadcastSent(uint32_t bytes) { totals_.broadcastSentBytes += bytes; }
  void onBroadcastReceived(uint32_t bytes) { totals_.broadcastReceivedBytes += bytes; }

  // The media library's reports.
  void onAudioReport(const AudioPlayoutCounters& playout) { tally_.add(playout); }
  void onVideoStats(const PVideoStats::LocalSummary& local, const PVideoStats::RemoteSummary& remote);

  // In hundredths of a percent. Nothing measures the processor's load.
  static constexpr uint32_t getCpuUsage() { return 0; }

 private:
  void onTimer();
  void updateRates(uint64_t now);
  void logSummary() const;
  void pushCounters(CallReporter& reporter, int32_t intervalMs);
  void updateMediaStats(CallReporter& reporter, int32_t intervalMs);
  CallStatSources::DirectPath directPath() const;
  int networkQuality() const;
  RtcStats rtcStats() const;

  CallContext& context_;
  const CallStatSources sources_;
  SystemMonitor monitor_;

  const uint64_t startTime_;  // wall clock
  uint32_t durationSeconds_ = 0;
  TrafficTotals totals_;
  TrafficMeter traffic_;
  MediaTally tally_;
  MediaStatistics lastPushed_;
  uint8_t lastAudioCodec_ = 0;
  uint8_t lastVideoCodec_ = 0;

  std::optional<uint64_t> lastTick_;
  uint64_t lastSummary_ = 0;  // both count from the first tick
  uint64_t lastPush_ = 0;
  std::unique_ptr<event_timer> timer_;
};

}  // namespace sorvan
