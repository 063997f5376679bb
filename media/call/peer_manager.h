#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "commons/signal/has_slots.h"
#include "commons/signal/signal.h"
#include "engine/context/parameters/parameter_helper.h"
#include "media/call/peer.h"
#include "media/packets/packet_filter.h"
#include "sessions/link_peers.h"

namespace sorvan {

class CallContext;
struct PeerVideoState;

// Both chains carry the same record, so a class that sits in both needs a name for each.
class BroadcastStage : public BroadcastPacketFilter {
 public:
  int filter(broadcast_packet_t& packet) final { return filterBroadcast(packet); }
  virtual int filterBroadcast(broadcast_packet_t& packet) = 0;
};

class VendorStage : public VendorPacketFilter {
 public:
  int filter(broadcast_packet_t& packet) final { return filterVendor(packet); }
  virtual int filterVendor(broadcast_packet_t& packet) = 0;
};

// The remote users of one call, on the worker thread. It is the first filter of all four receive chains: a user joins
// with their first packet, and goes offline by saying so or by falling silent. Unless it says otherwise, an operation
// on an unknown uid does nothing and answers false or 0.
class PeerManager final : public AudioPacketFilter,
                          public VideoPacketFilter,
                          public BroadcastStage,
                          public VendorStage,
                          public LinkPeers,
                          public sigslot::has_slots,
                          private VideoStream::Listener {
 public:
  using RetransmissionRequester = std::function<void(uint32_t uid, std::span<const uint16_t> seqs)>;

  explicit PeerManager(CallContext& context);

  // Who asks the relay for lost live video. It is called only from a timer, and may be empty.
  void setRetransmissionRequester(RetransmissionRequester requester) { requester_ = std::move(requester); }
  // Whether the call's encryption seals what the users send. It opens their packets only after this has seen them.
  // Before the first packet.
  void setPayloadsSealed(bool sealed) { payloadsSealed_ = sealed; }

  // These consume duplicates, what the application has muted, and packets without a sender.
  int filter(audio_packet_t& packet) override;
  int filter(video_packet_t& packet) override;
  int filterBroadcast(broadcast_packet_t& packet) override;
  int filterVendor(broadcast_packet_t& packet) override;

  // What a user's control packets say. `flags` are those of PPeerState.
  bool setPeerAudioMuted(uint32_t uid, bool muted);
  bool setPeerVideoMuted(uint32_t uid, bool muted);
  void setPeerState(uint32_t uid, uint32_t flags);
  void touchPeer(uint32_t uid);
  void removePeer(uint32_t uid);

  size_t peerCount() const override { return peers_.size(); }
  bool trackPacketSequence(const audio_packet_t& packet, uint16_t lastSeq, std::set<uint16_t>& missing) override;
  bool getVideoStreamType(uint32_t uid, int32_t& stream) override;
  bool setPeerRtt(uint32_t uid, uint16_t rtt) override;
  void setVideoRtt(int32_t rtt) override;
  void updateVideoRecvStat(const PVideoStats::Remote& remote) override;
  uint32_t getVideoRecvAccum(uint32_t uid) override;

  // For reading a user's state and received stream. Null for an unknown uid; not to be kept.
  const Peer* findPeer(uint32_t uid) const;
  bool hasPeer(uint32_t uid) const { return peers_.contains(uid); }
  bool getPeerRtt(uint32_t uid, uint16_t& rtt) const;
  // Whether the user's latest video packet was marked as muted.
  bool isVideoMuted(uint32_t uid, bool& muted) const;
  // Appends one entry for each user.
  void getPeerVideoStates(std::vector<PeerVideoState>& states) const;
  // The tick_ms() at which anybody's video last arrived; 0 before the first.
  uint64_t getLastVideoReceive() const { return lastVideoReceive_; }

 private:
  // For the chains alone.
  using BroadcastStage::filter;
  using VendorStage::filter;

  Peer* find(uint32_t uid);
  // Finds the sender or lets them join. Null for a packet that names none.
  Peer* admit(const media_packet_t& packet);
  // Sets what the user says of themselves, and tells `signal` of a change. False for an unknown uid.
  bool announce(uint32_t uid, PeerFlag flag, bool value, sigslot::signal<uint32_t, bool>& signal);
  void onPeerRemoved(uint32_t uid, int32_t reason);

  void onJoined(int32_t link);
  void onTimer();
  void onSwitchVideoStream(uint32_t uid, int32_t stream);
  void onMutePeer(const JsonWrapper& request, PeerFlag flag, const char* medium);

  void requestVideoRetransmission(uint32_t uid, std::span<const uint16_t> seqs) override;
  void setMinPlayoutDelay(int32_t ms) override;

  CallContext& context_;
  RetransmissionRequester requester_;
  bool payloadsSealed_ = false;
  std::unordered_map<uint32_t, Peer> peers_;
  std::unordered_map<uint32_t, PeerState> remembered_;  // of those who have left or have yet to come
  uint64_t lastVideoReceive_ = 0;
  std::unique_ptr<event_timer> timer_;
  SinkHandle muteAudioSink_;
  SinkHandle muteVideoSink_;
};

}  // namespace sorvan
