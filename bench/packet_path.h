#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string_view>

#include "bench/measure.h"
#include "bench/wire.h"

namespace sorvan::bench {

// Takes the media library's place at the end of every path, on the thread of whichever loop is being measured.
void takeDelivery(std::string_view payload);

// The measurements of one loop, the library's worker or the bare one, between a media library and the wire. All are in
// microseconds, and all throw unless every packet came through intact.
class PacketPath {
 public:
  // `handOver` gives the loop one packet to send as `uid`. What it receives comes from `senders` users in turn.
  PacketPath(Wire& wire, uint32_t uid, std::function<void()> handOver, uint32_t senders);

  // CPU time of the loop's thread, which always has a backlog.
  double cpuPerPacketSent();
  double cpuPerPacketReceived();

  // From hand-over to the wire, of packets that each find the loop asleep.
  Samples delays();

 private:
  double cpuPerPacket(void (PacketPath::*burst)());
  void send(int count);
  void sendBurst();
  void receiveBurst();

  Wire& wire_;
  const uint32_t uid_;
  const std::function<void()> handOver_;
  const uint32_t senders_;
  uint32_t received_ = 0;
  clockid_t loopClock_{};
};

}  // namespace sorvan::bench
