/*
 * Declares an audio engine whose state is split by who touches it. Settings and counters are
 * atomics, because callers change or read them while the pacer's turns run. What deliveries leave
 * for the turns is behind a mutex, and the state of the call itself belongs to the turns alone.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

#include "sorvan/media/media_library.h"
#include "standins/media_engine/arrivals.h"
#include "standins/media_engine/cadence.h"
#include "standins/media_engine/journal.h"
#include "standins/media_engine/pacer.h"
#include "standins/media_engine/tally.h"

namespace sorvan::standin {

// Sends a packet every 20 ms during a call, whatever packetization it is told, and reports on what it hears.
class AudioEngine final : public IAudioEngine {
 public:
  // Keeps references only, so the journal and the tally must outlive this object.
  AudioEngine(Journal& journal, Tally& tally) : journal_(journal), tally_(tally) {}

  int setTransport(IAudioTransport* transport) override;
  int deliverAudio(uint32_t uid, const void* data, uint16_t length, uint8_t codec, uint32_t info,
                   uint16_t sequence) override;
  int setJitterStatistics(IJitterStatistics* statistics) override;
  int setPacketization(int framesPerPacket, int interleavesPerPacket) override;
  int setDtx(int mode) override;
  int setMaxPlayoutDelay(int milliseconds) override;
  int setMinPlayoutDelay(int milliseconds) override;

  void setCalling(bool calling);
  // Follows the storing of any key.
  void onSetting(std::string_view key);
  bool isTestingMicrophone() const { return testIntervalMs_ > 0; }
  MediaStatistics statistics() const;

  Pacer& pacer() { return pacer_; }
  IAudioTransport* transport() const { return transport_; }
  IJitterStatistics* jitterStatistics() const { return listener_; }

 private:
  // Made anew for each call, so both periods count from the call's first turn.
  struct Call {
    Cadence frames;
    Cadence statistics;
  };

  void takeTurn(uint64_t nowMs);
  void sendFrame();
  void reportArrivals();
  void indicateVolume();

  Journal& journal_;
  Tally& tally_;
  std::atomic<IAudioTransport*> transport_ = nullptr;
  std::atomic<IJitterStatistics*> listener_ = nullptr;
  // The number that the next packet gets; wraps from 65535 to 0.
  std::atomic<uint16_t> sequence_ = 0;
  // Counts frames that were due, including those not sent.
  std::atomic<int32_t> frames_ = 0;
  std::atomic<int> indicationIntervalMs_ = 0;
  std::atomic<int> testIntervalMs_ = 0;

  // Guards arrivals_ and speakers_.
  std::mutex heardMutex_;
  std::map<uint32_t, Arrivals> arrivals_;
  std::set<uint32_t> speakers_;

  // Touched only in or between the pacer's turns.
  std::optional<Call> call_;
  // Shared by the volume indications of a call and those of the microphone test outside one.
  Cadence indications_;

  // Declared last, so that it is built after everything takeTurn() uses and destroyed before it.
  Pacer pacer_{[this](uint64_t nowMs) { takeTurn(nowMs); }};
};

}  // namespace sorvan::standin
