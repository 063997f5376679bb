// The media library's statistics, in the forms in which the engine publishes them.
#pragma once

#include <cstdint>
#include <span>

#include "media/packets/audio_report.h"
#include "media/packets/video_stats.h"
#include "sorvan/media/audio_engine.h"

namespace sorvan {

// Without its ids. `arrivalMs` is wall-clock time.
PAudioReport_v4 makeAudioReport(const AudioReceiveStatistics& statistics, uint64_t arrivalMs, uint32_t linkDelayMs);

PVideoStats makeVideoStats(const LocalVideoStatistics& local, std::span<const RemoteVideoStatistics> remotes);

}  // namespace sorvan
