#pragma once

#include "media/packets/packet_observer_filter.h"
#include "sorvan/packet_observer.h"

namespace sorvan {

// Shows each payload to the application's observer, which may replace or drop it. For any thread.
class PacketObserverFilter final : public IPacketObserverFilter {
 public:
  explicit PacketObserverFilter(IPacketObserver& observer) : observer_(observer) {}

  // Audio that travels inside a broadcast passes unseen.
  int filter(audio_packet_t& packet) override;
  int filter(video_packet_t& packet) override;

 private:
  using Operation = bool (IPacketObserver::*)(IPacketObserver::Packet&);

  // What passes is counted, with the time that has gone by since `start`.
  int show(media_packet_t& packet, Operation operation, PacketTimeCounter& counter, uint64_t start);

  IPacketObserver& observer_;
};

}  // namespace sorvan
