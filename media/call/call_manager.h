#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "commons/signal/has_slots.h"
#include "media/bridge/media_engine.h"
#include "media/call/call_links.h"
#include "media/call/control_receiver.h"
#include "media/call/control_sender.h"
#include "media/call/link_state.h"
#include "media/call/media_router.h"
#include "media/call/video_billing_sender.h"
#include "media/quality/observer/net_observer.h"
#include "sessions/link_listener.h"

namespace sorvan {

class CallReporter;
class CallStat;
struct CallStatSources;
struct CmdJoinChannel;

namespace pacing {
class BitrateController;
}

// One call or echo test: it puts the parts together, and stands between the media engine and the links. Everything
// here runs on the worker thread.
class CallManager final : public sigslot::has_slots, private LinkListener, private LocalMediaSink {
 public:
  // All three outlive it.
  CallManager(CallContext& call, MediaEngine& mediaEngine, PeerManager& peers);
  ~CallManager() override;

  void joinChannel(const CmdJoinChannel& command);
  void leaveChannel();
  void startEchoTest();
  void stopEchoTest();

  // -kErrRefused while vendor messages are switched off.
  int sendVendorMessage(std::string message);
  // `observation` is one packed observation packet, for the other users.
  void sendNetOb(std::string observation);
  void requestVideoRetransmission(uint32_t uid, std::span<const uint16_t> seqs);

  // How many relay sessions to keep.
  void setKavCount(int32_t count);
  // -kErrInvalidArgument when no session has that id.
  int shutdownKav(int32_t id);
  // The links that carry streams.
  int32_t getActiveLinkCount() const;
  // Of the direct path; 0 in a call without one.
  uint16_t getP2PDelay() const;
  uint32_t getP2PTxBytes() const;

  // Null in an echo test.
  CallReporter* reporter() const { return reporter_.get(); }
  // Null except between the join and the leave.
  CallStat* getCallStat() const { return callStat_.get(); }

 private:
  void onLinkStateChanged(int32_t link, int32_t code) override;
  void onLinkJoined(int32_t link) override;
  void onAudioPacket(audio_packet_t& packet) override;
  void onVideoPacket(video_packet_t& packet) override;
  void onBroadcastPacket(broadcast_packet_t& packet) override;
  void dispatchBroadcastPacket(broadcast_packet_t& packet, bool viaChain) override;
  void onVendorPacket(broadcast_packet_t& packet) override;
  void onKeyFrameRequest(uint32_t uid, int32_t stream) override;
  void updateRtt() override;
  void onBroadcastSent(uint32_t bytes) override;
  void onBroadcastReceived(uint32_t bytes) override;
  bool findSentAudio(uint16_t seq, audio_packet_t& packet) override;
  bool findSentVideo(uint16_t seq, video_packet_t& packet) override;
  LinkPeers& peers() override;

  void onLocalAudioPacket(audio_packet_t& packet) override;
  void onLocalVideoPacket(video_packet_t& packet) override;
  void sendVideoRtcp(const std::string& packed) override;

  void startStatistics();
  void endStatistics();
  CallStatSources statisticsSources();

  void startAdapting();
  void onHeartbeat();
  void onNetworkChanged(bool ipv6OnlyChanged, int32_t oldType, int32_t newType);

  CallContext& call_;
  MediaEngine& mediaEngine_;
  PeerManager& peers_;
  // The links go last, and what they say as they die must not reach the parts that are gone by then.
  bool isEnding_ = false;

  // Each of these may use those above it until it is gone.
  std::unique_ptr<CallReporter> reporter_;
  CallLinks links_;
  MediaRouter router_;
  ControlSender controlSender_;
  ControlReceiver controlReceiver_;
  VideoBillingSender billing_;
  LinkState linkState_;
  std::shared_ptr<IPacketObserverFilter> packetStage_;  // the application's observer, else the encryption, else null
  std::unique_ptr<CallStat> callStat_;
  // A free channel has the first, a live one the second, an echo test neither.
  std::unique_ptr<rtc::netob::INetObserver> netObserver_;
  std::unique_ptr<pacing::BitrateController> bitrateController_;
};

}  // namespace sorvan
