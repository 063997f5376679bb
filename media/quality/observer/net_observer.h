#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "media/packets/packet_filter.h"
#include "sorvan/quality.h"

namespace sorvan {

class CallContext;
class CallManager;

namespace rtc::netob {

struct NetworkQuality {
  // Unknown while no relay link is heard from.
  Quality uplink = kQualityUnknown;
  Quality downlink = kQualityUnknown;
  // Of whichever user spoke last.
  Quality peerUplink = kQualityUnknown;
  Quality peerDownlink = kQualityUnknown;
};

// Watches the links of a call in a free channel, compares notes with the other users, and adapts the audio and the
// number of relay links. As a filter it counts the packets of both directions and passes them all on.
// It runs on the worker thread.
class INetObserver : public AudioPacketFilter, public VideoPacketFilter {
 public:
  using AudioPacketFilter::filter;
  using VideoPacketFilter::filter;

  // `bytes` are what another user's observer has sent, and may be anything.
  virtual void onLastmilePacket(uint32_t uid, std::string_view bytes) = 0;
  virtual NetworkQuality getQuality() const = 0;
};

// The call has its media engine and its peer manager. `manager` may still be under construction.
std::unique_ptr<INetObserver> createNetObserver(CallContext& call, CallManager& manager);

}  // namespace rtc::netob
}  // namespace sorvan
