/*
 * Joins a call's audio to the media library in both directions. attach() has to come first, as it
 * fetches the audio engine and registers this object for the callbacks. The context and the lane
 * are held by reference and must outlive the bridge.
 */
#pragma once

#include <cstdint>

#include "media/bridge/hand_over_watch.h"
#include "media/bridge/media_engine.h"
#include "sorvan/media/audio_engine.h"

namespace sorvan {

class IChatEngine;
class MediaLane;

// Audio between the call and the media library. The public operations are the worker's.
class AudioBridge final : private IAudioTransport, private IJitterStatistics {
 public:
  AudioBridge(CallContext& context, MediaLane& lane) : context_(context), lane_(lane) {}

  void attach(IChatEngine& library);

  int setOptions(const AudioOptions& options);
  void deliver(audio_packet_t& packet);

  HandOverWatch& handOvers() { return handOvers_; }

 private:
  // On the library's threads.
  int sendAudio(const void* data, uint16_t length, uint8_t codec, bool regular, uint32_t info,
                uint16_t sequence) override;
  int onAudioReceiveStatistics(uint32_t uid, const AudioReceiveStatistics& statistics) override;
  int onVoiceActivity(bool active, int speakerCount) override;
  int onBufferReset() override;
  int onVolumeIndication(const AudioVolumeInfo* speakers, int count, int totalVolume) override;

  int setCodec(const char* name);
  int setPacketization(int frames, int interleaves);
  void publishStatistics(uint32_t uid, const AudioReceiveStatistics& statistics, uint64_t arrivalMs);

  CallContext& context_;
  MediaLane& lane_;
  // Both pointers are borrowed and null until attach(); `engine_` stays null when the library
  // offers no audio engine.
  IChatEngine* library_ = nullptr;
  IAudioEngine* engine_ = nullptr;
  // Updated by sendAudio() on the library's threads, and open to other code through handOvers().
  HandOverWatch handOvers_;
};

}  // namespace sorvan
