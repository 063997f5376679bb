#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/call/packet_cache.h"
#include "media/packets/filter_chain.h"
#include "media/quality/observer/net_observer.h"

namespace sorvan {

class CallContext;
class CallLinks;
class CallStat;
class MediaEngine;
class PeerManager;
struct CallParameters;

// Runs each packet of a call through the filters of its kind, on its way to the links or from them.
class MediaRouter {
 public:
  MediaRouter(CallContext& call, MediaEngine& mediaEngine, PeerManager& peers, CallLinks& links);

  // Where audio and video packets are counted from now on; null for nowhere.
  void setStatistics(CallStat* statistics) { statistics_ = statistics; }

  // Before the first packet. It sees what is sent first, and what is received last.
  void addObserver(rtc::netob::INetObserver& observer);

  void sendAudio(audio_packet_t& packet);
  void sendVideo(video_packet_t& packet);
  // -kErrRefused while vendor messages are switched off.
  int sendVendorMessage(std::string message);

  void receiveAudio(audio_packet_t& packet);
  void receiveVideo(video_packet_t& packet);
  void receiveVendorMessage(broadcast_packet_t& packet);
  // Whether the control packet inside is to be acted on.
  bool admitBroadcast(broadcast_packet_t& packet);

  // False when that packet is not kept.
  bool findSentAudio(uint16_t seq, audio_packet_t& packet) const;
  bool findSentVideo(uint16_t seq, video_packet_t& packet) const;

 private:
  void keepSentPackets();

  CallContext& call_;
  const CallParameters& parameters_;
  CallLinks& links_;
  CallStat* statistics_ = nullptr;
  // Settled when the call begins.
  const bool receivesVendorMessages_;

  std::unique_ptr<AudioPacketCache> audioCache_;
  std::unique_ptr<VideoPacketCache> videoCache_;

  FilterChain<AudioPacketFilter> audioSend_;
  FilterChain<VideoPacketFilter> videoSend_;
  FilterChain<AudioPacketFilter> audioReceive_;
  FilterChain<VideoPacketFilter> videoReceive_;
  FilterChain<BroadcastPacketFilter> broadcastReceive_;
  FilterChain<VendorPacketFilter> vendorReceive_;
};

}  // namespace sorvan
