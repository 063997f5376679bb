/// @file
/// The audio side of the media library. media_library.h has the rules for results, threads and ending.
#pragma once

#include <cstdint>

#include "sorvan/event_records.h"

namespace sorvan {

/// What happened to one user's audio during `intervalMs`.
struct AudioPlayoutCounters {
  uint16_t underruns = 0;
  uint16_t receivedPackets = 0;
  uint16_t lostPackets = 0;
  uint16_t decodedFrames = 0;
  uint16_t concealedFrames = 0;
  uint16_t playedFrames = 0;
  uint16_t intervalMs = 0;
};

/// How one user's audio is arriving. It becomes the application's audio quality event and a report to the relay.
struct AudioReceiveStatistics {
  uint16_t delayMs = 0;  ///< On top of the links' own delay, which SORVANRTC adds.
  uint16_t lossPercent = 0;
  uint32_t bufferDelayMs = 0;  ///< Of the jitter buffer. 0 says that nothing is playing: the record is ignored.
  uint32_t jitterMs = 0;
  int32_t firstSequence = -1;  ///< Of the interval's packets; -1 when there were none.
  uint16_t lastSequence = 0;
  uint16_t reserved[2] = {};
  uint16_t ageMs = 0;  ///< How long ago the first of them arrived.
  AudioPlayoutCounters counters;
};

/// Implemented by SORVANRTC: carries encoded audio to the channel.
class IAudioTransport {
 public:
  /// Sends one packet. The receivers get `codec`, `info` and `sequence` unchanged. `sequence` grows by one for each
  /// packet and wraps. A packet that is not `regular` travels as a broadcast: never sent again, and never encrypted.
  /// Returns 0, or -kErrNotReady while the call has no link.
  virtual int sendAudio(const void* data, uint16_t length, uint8_t codec, bool regular, uint32_t info,
                        uint16_t sequence) = 0;

 protected:
  ~IAudioTransport() = default;
};

/// Implemented by SORVANRTC: hears how audio is arriving.
class IJitterStatistics {
 public:
  virtual void reserved0() {}
  /// About every two seconds for each user who is heard. Returns 0, or -kErrNotReady while the call has no link.
  virtual int onAudioReceiveStatistics(uint32_t uid, const AudioReceiveStatistics& statistics) = 0;
  /// Has no effect. Returns 0 when `active` with `speakerCount` above 0, else -kErrInvalidArgument.
  virtual int onVoiceActivity(bool active, int speakerCount) = 0;
  /// Has no effect. Returns 0.
  virtual int onBufferReset() = 0;
  /// Who is speaking, and how loud all are together (0 to 255); also outside a call, during a recording test.
  /// Returns 0, or -kErrInvalidArgument when there is neither a speaker nor a volume.
  virtual int onVolumeIndication(const AudioVolumeInfo* speakers, int count, int totalVolume) = 0;

 protected:
  ~IJitterStatistics() = default;
};

/// Belongs to its IChatEngine. Called on the worker, except for deliverAudio().
class IAudioEngine {
 public:
  virtual void reserved0() {}
  virtual void reserved1() {}
  virtual void reserved2() {}
  /// `transport` lives until IChatEngine::terminate() returns.
  virtual int setTransport(IAudioTransport* transport) = 0;
  virtual void reserved4() {}
  /// Takes a packet that `uid` sent. Packets may be missing, late or out of order, and their bytes are untrusted.
  /// Called on the worker or on one other thread, which runs beside the worker's calls.
  virtual int deliverAudio(uint32_t uid, const void* data, uint16_t length, uint8_t codec, uint32_t info,
                           uint16_t sequence) = 0;
  /// `statistics` lives until IChatEngine::terminate() returns.
  virtual int setJitterStatistics(IJitterStatistics* statistics) = 0;
  virtual void reserved7() {}
  virtual void reserved8() {}
  virtual void reserved9() {}
  virtual void reserved10() {}
  virtual void reserved11() {}
  virtual void reserved12() {}
  virtual void reserved13() {}
  virtual void reserved14() {}
  virtual void reserved15() {}
  virtual void reserved16() {}
  virtual void reserved17() {}
  virtual void reserved18() {}
  virtual void reserved19() {}
  virtual void reserved20() {}
  virtual void reserved21() {}
  /// How many frames a packet holds, and how many of them repeat earlier ones.
  virtual int setPacketization(int framesPerPacket, int interleavesPerPacket) = 0;
  virtual void reserved23() {}
  /// Discontinuous transmission during silence: 0 off, 1 on, 2 as the codec prefers.
  virtual int setDtx(int mode) = 0;
  virtual void reserved25() {}
  virtual void reserved26() {}
  virtual void reserved27() {}
  virtual void reserved28() {}
  virtual void reserved29() {}
  virtual void reserved30() {}
  virtual void reserved31() {}
  virtual void reserved32() {}
  virtual void reserved33() {}
  /// The bounds of the jitter buffer.
  virtual int setMaxPlayoutDelay(int milliseconds) = 0;
  virtual int setMinPlayoutDelay(int milliseconds) = 0;

 protected:
  ~IAudioEngine() = default;
};

}  // namespace sorvan
