/*
 * Plays the audio half of the media library without any sound. The pacer's turns drive the output:
 * takeTurn() sends made-up packets through the transport, and reports to the listener what was
 * heard and how loud. Incoming packets take another path, through deliverAudio(), which has the
 * tally verify them and notes them under heardMutex_ until a turn collects them. Settings reach
 * the turns through the journal, or through atomics that onSetting() fills.
 */
#include "standins/media_engine/audio_engine.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "sorvan/json_wrapper.h"
#include "standins/media_engine/library.h"

namespace sorvan::standin {
namespace {

constexpr int kFrameMs = 20;
constexpr int kSampleRate = 48000;
// 48000 * 20 / 1000 = 960 samples, the step between the timestamps of successive frames.
constexpr uint32_t kSamplesPerFrame = kSampleRate * kFrameMs / kMsPerSecond;
constexpr uint16_t kPacketBytes = 80;
constexpr uint8_t kCodec = 120;
constexpr int kLevel = 128;

constexpr char kStartRecordingTest[] = "che.audio.test.start_recording_device";
constexpr char kStopRecordingTest[] = "che.audio.test.stop_recording_device";

// Counts one frame per packet. If 10, 11, 13 and 14 arrive, 5 were expected and 1 was lost: 4
// frames decoded, 1 concealed, 5 played, 20 percent loss. The buffer delay is at least one frame,
// even when no minimum delay is set.
AudioReceiveStatistics describe(const Arrivals& arrivals, int playoutDelayMs) {
  return {.lossPercent = arrivals.lossPercent(),
          .bufferDelayMs = static_cast<uint32_t>(std::max(playoutDelayMs, kFrameMs)),
          .firstSequence = arrivals.first,
          .lastSequence = arrivals.last,
          .ageMs = kStatisticsPeriodMs,
          .counters = {.receivedPackets = arrivals.packets,
                       .lostPackets = arrivals.lost(),
                       .decodedFrames = arrivals.packets,
                       .concealedFrames = arrivals.lost(),
                       .playedFrames = arrivals.expected(),
                       .intervalMs = kStatisticsPeriodMs}};
}

}  // namespace

// Null is allowed and idles the engine, since takeTurn() does nothing without a transport.
int AudioEngine::setTransport(IAudioTransport* transport) {
  transport_ = transport;
  return kOk;
}

int AudioEngine::setJitterStatistics(IJitterStatistics* statistics) {
  listener_ = statistics;
  return kOk;
}

int AudioEngine::deliverAudio(uint32_t uid, const void* data, uint16_t length, uint8_t, uint32_t info,
                              uint16_t sequence) {
  if (const int failure = Library::instance().failureOf("deliverAudio")) return failure;
  const Delivery delivery{.kind = MediaKind::audio, .uid = uid, .info = info, .sequence = sequence};
  // A packet that fails here is not added to the arrivals, so between two good ones it shows as
  // lost in the next report.
  if (!tally_.verify(delivery, {static_cast<const char*>(data), length})) return -kErrInvalidArgument;

  const std::lock_guard lock(heardMutex_);
  arrivals_[uid].add(sequence);
  speakers_.insert(uid);
  return kOk;
}

int AudioEngine::setPacketization(int framesPerPacket, int interleavesPerPacket) {
  return journal_.noteSettings("setPacketization", {{key::kFramesPerPacket, framesPerPacket},
                                                    {key::kInterleavesPerPacket, interleavesPerPacket}});
}

int AudioEngine::setDtx(int mode) { return journal_.noteSettings("setDtx", {{key::kDtx, mode}}); }

int AudioEngine::setMaxPlayoutDelay(int milliseconds) {
  return journal_.noteSettings("setMaxPlayoutDelay", {{key::kMaxPlayoutDelay, milliseconds}});
}

int AudioEngine::setMinPlayoutDelay(int milliseconds) {
  // reportArrivals() reads this key back as the buffer delay to report.
  return journal_.noteSettings("setMinPlayoutDelay", {{key::kMinPlayoutDelay, milliseconds}});
}

void AudioEngine::setCalling(bool calling) {
  // call_ and indications_ have no lock of their own; they may change only while no turn is
  // running. A new Call starts its cadences afresh, whereas sequence_ and frames_ run on from one
  // call to the next.
  pacer_.betweenTurns([&] {
    call_ = calling ? std::optional(Call()) : std::nullopt;
    indications_ = {};
  });
  // What was heard but not yet reported is dropped, so that it cannot show up in the next call.
  const std::lock_guard lock(heardMutex_);
  arrivals_.clear();
  speakers_.clear();
}

// Only the key is passed, so its value must be in the journal before this is called.
void AudioEngine::onSetting(std::string_view key) {
  // Sets the number of the next packet, cut to 16 bits: 65537 becomes 1.
  if (key == key::kAudioSequence) sequence_ = static_cast<uint16_t>(journal_.number(key, 0));
  if (key == kStartRecordingTest) testIntervalMs_ = journal_.number(key, 0);
  if (key == kStopRecordingTest) testIntervalMs_ = 0;
  if (key == media_key::kVolumeIndication) {
    // The interval alone, or an object that has it.
    const cjson::JsonWrapper value(journal_.value(key).c_str());
    indicationIntervalMs_ = value.getIntValue("interval", value.getIntValue(0));
  }
}

MediaStatistics AudioEngine::statistics() const {
  // Read once, so that the figures made from it agree even if a frame is sent meanwhile.
  const int32_t frames = frames_;
  return {.recordingLevel = kLevel,
          .playoutLevel = kLevel,
          .recordingSampleRate = kSampleRate,
          .playoutSampleRate = kSampleRate,
          .recordedFrames = frames,
          .playedFrames = frames,
          .processedFrames = frames,
          .recordingCallbacks = frames,
          .playoutCallbacks = frames,
          .encodedFrames = frames,
          .decodedFrames = static_cast<int32_t>(tally_.counts(MediaKind::audio).verified),
          .mixedFrames = frames};
}

void AudioEngine::takeTurn(uint64_t nowMs) {
  if (!transport() || !jitterStatistics()) return;
  if (call_) {
    while (call_->frames.isDue(nowMs, kFrameMs)) sendFrame();
    if (call_->statistics.isDue(nowMs, kStatisticsPeriodMs)) reportArrivals();
  }
  const int intervalMs = call_ ? indicationIntervalMs_ : testIntervalMs_;
  if (intervalMs <= 0) {
    // Starting over makes the first indication come a full interval after they are switched on
    // again.
    indications_ = {};
  } else if (indications_.isDue(nowMs, intervalMs)) {
    indicateVolume();
  }
}

void AudioEngine::sendFrame() {
  // Time advances even while sending is off, but the sequence does not. After frames 1 and 2, a
  // pause for frame 3 and then frame 4, the timestamps are 960, 1920 and 3840 and the numbers are
  // consecutive, so the pause does not look like loss.
  const uint32_t timestamp = static_cast<uint32_t>(++frames_) * kSamplesPerFrame;
  if (!journal_.flag(key::kAudioSend, true)) return;

  // The number is spent even if the transport refuses the packet, although only accepted ones
  // count as sent.
  const uint16_t sequence = sequence_++;
  const std::string payload =
      makePayload({.sender = tally_.sender(), .frame = timestamp, .sequence = sequence, .length = kPacketBytes});
  const bool regular = journal_.flag(key::kAudioRegular, true);
  if (transport()->sendAudio(payload.data(), kPacketBytes, kCodec, regular, timestamp, sequence) == kOk) {
    tally_.countSent(MediaKind::audio);
  }
}

void AudioEngine::reportArrivals() {
  std::unique_lock lock(heardMutex_);
  // Taken out whole, so that the listener is called without the lock and deliveries need not wait
  // for it. A user with no packet in this period gets no report.
  const auto heard = std::exchange(arrivals_, {});
  lock.unlock();
  const int playoutDelayMs = journal_.number(key::kMinPlayoutDelay, 0);
  for (const auto& [uid, arrivals] : heard) {
    jitterStatistics()->onAudioReceiveStatistics(uid, describe(arrivals, playoutDelayMs));
  }
}

void AudioEngine::indicateVolume() {
  std::vector<AudioVolumeInfo> speakers;
  {
    const std::lock_guard lock(heardMutex_);
    // Lists those heard since the last indication, each at the same fixed level. With nobody
    // heard, the listener is still called, with a count of 0.
    for (const uint32_t uid : std::exchange(speakers_, {})) speakers.push_back({uid, kLevel});
  }
  jitterStatistics()->onVolumeIndication(speakers.data(), static_cast<int>(speakers.size()), kLevel);
}

}  // namespace sorvan::standin
