#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "media/packets/receive_stat_data.h"

namespace sorvan {

// Collects the arrivals of one stream and condenses them, a window at a time, into loss, delay spread and byte rate.
// Its memory is bounded: a stream that overfills it, or that makes no sense, starts afresh, and so does one whose
// sender has begun to count again.
class ReceiveStat {
 public:
  // A window is judged only once it lies `deferMs` in the past, which gives late packets their chance.
  explicit ReceiveStat(uint32_t deferMs) : deferMs_(deferMs) {}

  // `ts` is the sender's clock and `receiveTime` ours, both in ms. The byte rate counts `payloadSize`, what travelled;
  // whether the packet counts at all is judged by `madeSize`, the payload as the sender's media library made it,
  // which a seal makes longer. `isAnswer`: it was sent again because we asked for it.
  void add(uint16_t seq, uint16_t ts, uint64_t receiveTime, uint32_t payloadSize, uint32_t madeSize, bool isAnswer);
  void add(uint16_t seq, uint16_t ts, uint64_t receiveTime, uint32_t payloadSize) {
    add(seq, ts, receiveTime, payloadSize, payloadSize, /*isAnswer=*/false);
  }

  // Judges all that arrived between the last window and the defer time, if that time is at least `durationMs`.
  // False, with `out` untouched, when there is not enough to go by.
  bool calculate(uint64_t now, uint32_t durationMs, simple_receive_stat_data& out);

  void reset();
  // Whether it has a sample, or the end of a judged window, to go on from.
  bool isStarted() const { return started_; }

 private:
  struct Sample {
    uint16_t seq;
    uint16_t ts;
    uint32_t size;
    uint64_t time;
  };

  struct Arrival {
    uint64_t time;
    uint16_t seq;
  };

  bool admit(const Sample& sample);
  void store(const Sample& sample);
  // How far `seq` lies past the last window.
  uint16_t offsetOf(uint16_t seq) const { return static_cast<uint16_t>(seq - lastSeq_); }

  bool isDue(uint64_t now, uint32_t durationMs) const;
  // Empty when they span too little time.
  std::span<const Arrival> arrivalsUntil(uint64_t time) const;
  bool closeWindow(std::span<const Arrival> arrivals, simple_receive_stat_data& out);
  static simple_receive_stat_data summarize(std::span<const Sample> samples, uint64_t start, uint64_t durationMs,
                                            uint16_t begin, uint16_t expected);

  const uint32_t deferMs_;
  bool started_ = false;
  uint16_t lastSeq_ = 0;  // of the last window
  uint16_t highestSeq_ = 0;
  uint64_t windowStart_ = 0;
  uint64_t movedOnAt_ = 0;  // when the highest sequence arrived

  // Both are sorted, and since packets mostly come in order, adding to them is mostly appending.
  std::vector<Sample> samples_;    // by offsetOf(); the first of each sequence
  std::vector<Arrival> arrivals_;  // by time; duplicates too
};

}  // namespace sorvan
