#pragma once

#include <cstdint>
#include <vector>

#include "sorvan/quality.h"

namespace sorvan {

class LinkListener;
struct CallSignals;
struct PPong1_v3;
struct PPresenterReport;
struct PSpeakerReport;

// Measures one relay link: its round-trip time by the pongs, and its loss by comparing the server's counts of audio
// packets with our own. Each handler ends by emitting its result, and a receiver may destroy the estimator.
class KavQos {
 public:
  struct Record {
    int32_t count = 0;  // of gradings in a row that gave this level; bad and very bad count as one
    Quality level = kQualityUnknown;
    int32_t value = 0;  // as in KavQosData
    uint64_t ts = 0;

    void update(Quality newLevel, int32_t newValue);
  };

  KavQos(int32_t link, CallSignals& signals, LinkListener& listener);

  void reset() { state_ = {}; }

  void onAudioSent() { ++state_.audioSent; }
  void onAudioReceived() { ++state_.audioReceived; }
  void onPong(const PPong1_v3& pong);
  void onSpeakerReport(const PSpeakerReport& report);
  void onPresenterReport(const PPresenterReport& report);
  void updateRtt(int32_t sample);

  // In ms; 0 until the first sample.
  uint16_t rtt() const { return state_.rtt; }
  uint32_t audioSent() const { return state_.audioSent; }
  const Record& uplink() const { return state_.uplink; }
  const Record& downlink() const { return state_.downlink; }
  const Record& speaker() const { return state_.speaker; }

 private:
  struct State {
    uint16_t rtt = 0;
    std::vector<uint16_t> samples;  // oldest first
    uint32_t audioSent = 0;
    // Each direction is graded over all that has happened since its last grading.
    uint32_t audioReceived = 0;
    uint32_t lastServerTx = 0;
    uint32_t lastClientTx = 0;
    uint32_t lastServerRx = 0;
    Record uplink;
    Record downlink;
    Record speaker;
  };

  void gradeLoss(const PPong1_v3& pong);

  const int32_t link_;
  CallSignals& signals_;
  LinkListener& listener_;
  State state_;
};

}  // namespace sorvan
