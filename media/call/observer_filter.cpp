/*
 * Lends a payload to the observer callback that fits its medium and direction, where uid 0 means
 * sent, then writes back what the callback changed. Both filter() overloads end in show(), which
 * decides whether the packet passes or is consumed.
 */
#include "media/call/observer_filter.h"

#include "commons/time/clock.h"

namespace sorvan {

int PacketObserverFilter::filter(audio_packet_t& packet) {
  if (packet.regular == 0) return kPassPacket;
  // A sent packet is timed from its own `ts`, a received one from now, so only the sent figure
  // includes time spent before this filter.
  if (packet.uid == 0) return show(packet, &IPacketObserver::onSendAudioPacket, sentAudio, packet.ts);
  return show(packet, &IPacketObserver::onReceiveAudioPacket, receivedAudio, tick_ms());
}

int PacketObserverFilter::filter(video_packet_t& packet) {
  if (packet.uid == 0) return show(packet, &IPacketObserver::onSendVideoPacket, sentVideo, packet.ts);
  return show(packet, &IPacketObserver::onReceiveVideoPacket, receivedVideo, tick_ms());
}

int PacketObserverFilter::show(media_packet_t& packet, Operation operation, PacketTimeCounter& counter,
                               uint64_t start) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(packet.payload.data());
  IPacketObserver::Packet shown{.buffer = bytes, .size = static_cast<unsigned>(packet.payload.size())};
  if (!(observer_.*operation)(shown)) return kConsumePacket;

  if (shown.buffer != bytes || shown.size != packet.payload.size()) {
    // `length` has 16 bits: a size of 65536 would be stored as 0.
    if (shown.buffer == nullptr || shown.size > UINT16_MAX) return kConsumePacket;
    packet.payload.assign(reinterpret_cast<const char*>(shown.buffer), shown.size);
    packet.length = static_cast<uint16_t>(shown.size);
  }
  counter.add(static_cast<uint32_t>(tick_ms() - start));
  return kPassPacket;
}

}  // namespace sorvan
