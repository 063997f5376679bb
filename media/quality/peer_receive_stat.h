#pragma once

#include <cstdint>

#include "engine/context/call_facts.h"
#include "media/packets/media_records.h"
#include "media/quality/receive_stat.h"

namespace sorvan {

// The receive statistics of one medium of one remote user.
class PeerReceiveStat {
 public:
  explicit PeerReceiveStat(const CallFacts& call) : call_(call) {}

  // `madeSize` is that of the payload as the sender's media library made it.
  void add(const media_packet_t& packet, uint32_t madeSize, bool isAnswer = false) {
    stat_.add(packet.seq, static_cast<uint16_t>(packet.ts), packet.recv_ts,
              static_cast<uint32_t>(packet.payload.size()), madeSize, isAnswer);
  }

  // `peerRtt` is that between the relay and the user.
  bool calculate(uint64_t now, uint16_t peerRtt, simple_receive_stat_data& out) {
    if (!stat_.calculate(now, kWindowMs, out)) return false;
    out.delay = static_cast<uint16_t>(call_.rtt() / 2 + peerRtt);
    return true;
  }

  void reset() { stat_.reset(); }
  bool isStarted() const { return stat_.isStarted(); }

 private:
  static constexpr uint32_t kDeferMs = 5000;
  static constexpr uint32_t kWindowMs = 1000;

  const CallFacts& call_;
  ReceiveStat stat_{kDeferMs};
};

}  // namespace sorvan
