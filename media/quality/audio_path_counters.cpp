/*
 * Turns two readings of the media library into counters of a CallReporter. Tables pair a counter
 * with the MediaStatistics member behind it, and the table an entry stands in decides its
 * treatment: copied as it is, added as growth, turned into a rate, or set against the encoded
 * frames. Nothing is kept between calls, so the caller must hold on to the earlier reading.
 */
#include "media/quality/audio_path_counters.h"

#include <algorithm>
#include <span>

#include "media/quality/stat_math.h"
#include "report/reporter/call_reporter.h"
#include "sorvan/media/chat_engine.h"

namespace sorvan {
namespace {

struct Figure {
  Counter counter;
  int32_t MediaStatistics::*field;
};

// Values of the moment, copied from the newer reading; the earlier one plays no part.
constexpr Figure kStates[] = {
    {Counter::recordingLevel, &MediaStatistics::recordingLevel},
    {Counter::playoutLevel, &MediaStatistics::playoutLevel},
    {Counter::recordingVolume, &MediaStatistics::recordingVolume},
    {Counter::playoutVolume, &MediaStatistics::playoutVolume},
    {Counter::recordingSampleRate, &MediaStatistics::recordingSampleRate},
    {Counter::playoutSampleRate, &MediaStatistics::playoutSampleRate},
    {Counter::echoDelayMs, &MediaStatistics::echoDelayMs},
    {Counter::echoReturnLossDb, &MediaStatistics::echoReturnLossDb},
    {Counter::deviceDelayMs, &MediaStatistics::deviceDelayMs},
    {Counter::outputRoute, &MediaStatistics::outputRoute},
};

constexpr Figure kGlitches[] = {
    {Counter::recordingGlitches, &MediaStatistics::recordingGlitches},
    {Counter::playoutGlitches, &MediaStatistics::playoutGlitches},
};

constexpr Figure kFrameRates[] = {
    {Counter::recordedFrameRate, &MediaStatistics::recordedFrames},
    {Counter::playedFrameRate, &MediaStatistics::playedFrames},
    {Counter::processedFrameRate, &MediaStatistics::processedFrames},
    {Counter::mixedFrameRate, &MediaStatistics::mixedFrames},
};

// Kept apart from kFrameRates because clearAudioPipelineRates sets just these to 0; an entry moved
// between the tables would gain or lose that reset.
constexpr Figure kPipelineRates[] = {
    {Counter::recordingCallbackRate, &MediaStatistics::recordingCallbacks},
    {Counter::playoutCallbackRate, &MediaStatistics::playoutCallbacks},
    {Counter::audioEncodedFrameRate, &MediaStatistics::encodedFrames},
    {Counter::audioDecodedFrameRate, &MediaStatistics::decodedFrames},
};

// Both are measured against the encoded frames.
constexpr Figure kCodecTimes[] = {
    {Counter::audioEncodeTime, &MediaStatistics::encodeMs},
    {Counter::audioDecodeTime, &MediaStatistics::decodeMs},
};

}  // namespace

void writeAudioPathCounters(CallReporter& reporter, const MediaStatistics& before, const MediaStatistics& now,
                            int32_t intervalMs) {
  const auto growth = [&](int32_t MediaStatistics::*field) { return stat_math::growth(now.*field, before.*field); };
  const auto writeRates = [&](std::span<const Figure> rates) {
    for (const Figure& rate : rates)
      reporter.setCounter(rate.counter, stat_math::perSecond(growth(rate.field), intervalMs));
  };

  for (const auto& [counter, field] : kStates) reporter.setCounter(counter, now.*field);
  // Glitches pile up in the counter, so a negative growth is cut to 0: -9 adds nothing instead of
  // taking nine away.
  for (const auto& [counter, field] : kGlitches) reporter.addCounter(counter, std::max(growth(field), 0));
  writeRates(kFrameRates);
  writeRates(kPipelineRates);
  // The encoded frames are the divisor, for decoding too. With no new ones neither codec time is
  // written, and the counters stay as they were.
  if (const int32_t frames = growth(&MediaStatistics::encodedFrames); frames != 0) {
    for (const auto& [counter, field] : kCodecTimes)
      reporter.setCounter(counter, stat_math::msPer50(growth(field), frames));
  }
}

void clearAudioPipelineRates(CallReporter& reporter) {
  for (const Figure& rate : kPipelineRates) reporter.setCounter(rate.counter, 0);
}

}  // namespace sorvan
