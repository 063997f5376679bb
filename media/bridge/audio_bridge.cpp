/*
 * Moves encoded audio between the call and the media library, and turns the library's callbacks
 * into reports and events. Received packets go through the lane into deliverAudio(), while sound
 * from the library leaves through the lane on the connected route. Receive statistics hop to the
 * worker, which adds the call's round-trip times before emitting them. Without an audio engine
 * from attach(), options are refused and received packets are ignored.
 */
#include "media/bridge/audio_bridge.h"

#include <utility>

#include "engine/context/call_context.h"
#include "engine/context/events/rtc_engine_notification.h"
#include "media/bridge/media_lane.h"
#include "media/bridge/media_reports.h"
#include "media/call/peer_manager.h"
#include "media/quality/call_stat.h"
#include "report/reporter/call_reporter.h"
#include "sorvan/media/media_library.h"

namespace sorvan {

void AudioBridge::attach(IChatEngine& library) {
  library_ = &library;
  engine_ = library.audioEngine();
  if (!engine_) return;
  // The library holds this object's address from here on, so `engine_` is already set when the
  // first callback can come.
  engine_->setTransport(this);
  engine_->setJitterStatistics(this);
}

int AudioBridge::setOptions(const AudioOptions& options) {
  if (!engine_) return -kErrNotInitialized;

  // A null codec or a negative number leaves that setting alone, so a dtx of 0 is applied and -1
  // is skipped. The first failure ends the chain, but settings made before it stay.
  int result = options.codec ? setCodec(options.codec) : kOk;
  if (result == kOk && options.dtx >= 0) result = engine_->setDtx(options.dtx);
  if (result == kOk && options.framesPerPacket >= 1 && options.interleavesPerPacket >= 0) {
    result = setPacketization(options.framesPerPacket, options.interleavesPerPacket);
  }
  if (result == kOk && options.minPlayoutDelayMs >= 0) result = engine_->setMinPlayoutDelay(options.minPlayoutDelayMs);
  if (result == kOk && options.maxPlayoutDelayMs >= 0) result = engine_->setMaxPlayoutDelay(options.maxPlayoutDelayMs);
  return result;
}

int AudioBridge::setCodec(const char* name) {
  // `name` must not be null, which setOptions() checks. `library_` needs no test, because attach()
  // sets it before `engine_`.
  return *name == '\0' ? -kErrInvalidArgument : library_->setString(media_key::kAudioCodecName, name);
}

int AudioBridge::setPacketization(int frames, int interleaves) {
  const int result = engine_->setPacketization(frames, interleaves);
  // The counters change only when the engine has accepted the values.
  if (CallReporter* reporter = context_.reporter(); reporter && result == kOk) {
    reporter->setCounter(Counter::framesPerPacket, frames);
    reporter->setCounter(Counter::interleavesPerPacket, interleaves);
  }
  return result;
}

void AudioBridge::deliver(audio_packet_t& packet) {
  if (!engine_) return;
  lane_.receive(packet, [engine = engine_](audio_packet_t& audio) {
    const auto length = static_cast<uint16_t>(audio.payload.size());
    audio.result = engine->deliverAudio(audio.uid, audio.payload.data(), length, audio.codec, audio.info, audio.seq);
  });
}

int AudioBridge::sendAudio(const void* data, uint16_t length, uint8_t codec, bool regular, uint32_t info,
                           uint16_t sequence) {
  auto route = lane_.connectedRoute();
  if (!route) return -kErrNotReady;
  const uint64_t now = tick_ms();
  // Noted before the empty check, so a call without data still counts as a hand-over, but one
  // without a route does not.
  handOvers_.note(now);
  if (!data || length == 0) return kOk;

  audio_packet_t packet;
  packet.seq = sequence;
  packet.length = length;
  packet.ts = now;
  route->fill(packet.payload, data, length);
  packet.info = info;
  packet.regular = regular;
  packet.codec = codec;
  // The route is given away here, so fill() has to come earlier.
  lane_.send(std::move(route), std::move(packet), &LocalMediaSink::onLocalAudioPacket);
  return kOk;
}

int AudioBridge::onAudioReceiveStatistics(uint32_t uid, const AudioReceiveStatistics& statistics) {
  if (!context_.connected()) return -kErrNotReady;
  if (statistics.bufferDelayMs == 0) return kOk;
  // The statistics are copied for the worker, and the arrival time is taken now so that waiting in
  // the queue does not shift it.
  lane_.toWorker([this, uid, statistics, arrivalMs = now_ms()] { publishStatistics(uid, statistics, arrivalMs); });
  return kOk;
}

void AudioBridge::publishStatistics(uint32_t uid, const AudioReceiveStatistics& statistics, uint64_t arrivalMs) {
  // The counters are used even when the peer's round trip is unknown and no report follows.
  if (CallStat* callStat = context_.callStat()) callStat->onAudioReport(statistics.counters);

  const PeerManager* peers = context_.peerManager();
  uint16_t peerRtt = 0;
  if (!peers || !peers->getPeerRtt(uid, peerRtt)) return;

  // Half of our own round trip plus the peer's figure: 80 and 30 give 40 + 30 = 70.
  PAudioReport_v4 report = makeAudioReport(statistics, arrivalMs, context_.rtt() / 2 + peerRtt);
  report.cid = context_.cid();
  report.uid = context_.uid();
  report.peer = uid;
  context_.signals().audioReport.emit(report);
}

int AudioBridge::onVoiceActivity(bool active, int speakerCount) {
  // Only checks the arguments: active with 2 speakers gives kOk, active with 0 an error.
  return active && speakerCount > 0 ? kOk : -kErrInvalidArgument;
}

int AudioBridge::onBufferReset() { return kOk; }

int AudioBridge::onVolumeIndication(const AudioVolumeInfo* speakers, int count, int totalVolume) {
  // A total without speakers is still passed on, with a count of 0; only a call with neither is
  // refused.
  const bool hasSpeakers = speakers && count > 0;
  if (!hasSpeakers && totalVolume == 0) return -kErrInvalidArgument;
  context_.notification().onAudioVolumeIndication(speakers, hasSpeakers ? count : 0, totalVolume);
  return kOk;
}

}  // namespace sorvan
