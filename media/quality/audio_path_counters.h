#pragma once

#include <cstdint>

namespace sorvan {

class CallReporter;
struct MediaStatistics;

// Writes what two records of the media library, `intervalMs` apart, say of its audio path.
void writeAudioPathCounters(CallReporter& reporter, const MediaStatistics& before, const MediaStatistics& now,
                            int32_t intervalMs);

// For an interval of which the library says nothing. The other counters keep their values.
void clearAudioPipelineRates(CallReporter& reporter);

}  // namespace sorvan
