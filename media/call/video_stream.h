#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "commons/time/event_timer.h"
#include "media/call/sequence_window.h"
#include "media/packets/media_records.h"

namespace sorvan {

class event_engine;

// One user's video in a live broadcast, where completeness matters more than delay. It drops duplicates, asks again for
// what is missing, and during its first seconds raises the playout delay, so that the answers come in time.
class VideoStream {
 public:
  // Called from the stream's timers. It must not destroy the stream.
  class Listener {
   public:
    virtual void requestVideoRetransmission(uint32_t uid, std::span<const uint16_t> seqs) = 0;
    virtual void setMinPlayoutDelay(int32_t ms) = 0;

   protected:
    ~Listener() = default;
  };

  VideoStream(event_engine& loop, uint32_t uid, Listener& listener);

  VideoStream(const VideoStream&) = delete;
  VideoStream& operator=(const VideoStream&) = delete;

  // kConsumePacket for a duplicate and for a packet that is too old, else kPassPacket.
  int onPacket(const video_packet_t& packet);
  // Whether onPacket() would forget the numbering that it knows and take `packet` as the first of a new one.
  bool beginsNumbering(const video_packet_t& packet) const;
  // The sequence of the newest packet that it has taken.
  uint16_t newest() const { return static_cast<uint16_t>(window_.next() - 1); }
  // Whether the packet was sent again because a receiver asked for it.
  static bool isAnswer(const video_packet_t& packet) {
    return (packet.retransmitted & video_packet_t::kRetransmitted) != 0;
  }
  // For a change of numbering: forgets the sequences, and keeps what it has learnt about the link.
  void restart() { window_.restart(); }
  void setRtt(int32_t rtt);

 private:
  static constexpr size_t kInitialSlots = 256;
  static constexpr int32_t kInitialRttMs = 300;
  static constexpr double kInitialRate = 100;
  static constexpr int32_t kInitialDelayMs = 400;

  bool accept(const video_packet_t& packet);
  void requestMissing();
  uint64_t answerWaitMs() const;
  bool isNumberingAfresh() const;
  void onStatistics();
  int64_t wantedDelay() const;
  void raisePlayoutDelay(double damagedShare);

  Listener& listener_;
  const uint32_t uid_;
  uint64_t lastMovedOn_ = 0;  // when the packet that took the window furthest arrived
  // When the latest packet that was no answer to a request arrived, and the one before it.
  uint64_t lastUnasked_ = 0;
  uint64_t unaskedBefore_ = 0;

  // Packets accepted during this second, and how many of them had to be asked for.
  uint32_t received_ = 0;
  uint32_t resent_ = 0;

  int32_t rtt_ = kInitialRttMs;
  double rate_ = kInitialRate;  // packets a second
  double recovery_ = 0;         // the share of packets that are lost or have to be resent
  int32_t targetDelayMs_ = kInitialDelayMs;

  SequenceWindow window_{kInitialSlots};
  std::unique_ptr<event_timer> requestTimer_;
  std::unique_ptr<event_timer> statisticsTimer_;
};

}  // namespace sorvan
