#pragma once

#include <cstdint>
#include <memory>

#include "commons/packet/event_dispatcher.h"
#include "commons/signal/has_slots.h"
#include "commons/time/event_timer.h"
#include "sessions/p2p/ice_servers.h"
#include "sessions/p2p/p2p_channel.h"
#include "sessions/p2p/p2p_data_path.h"
#include "sessions/p2p/p2p_members.h"
#include "sorvan/error_code.h"

namespace sorvan {

struct KavcEventData;

inline constexpr int32_t kP2PLinkId = 9;

// The direct path between the two users of a channel. It opens at the directory's first answer, starts over when the
// network or the other user's address changes, and closes with the channel. It neither sends nor calls the listener
// from its constructor or destructor.
//
// A send returns -kErrNotReady when the packet is for a relay to carry, else kOk, even if the socket refused it. A
// record has its payload back on return.
class P2PController final : public sigslot::has_slots {
 public:
  P2PController(CallContext& call, LinkListener& listener, int32_t linkId = kP2PLinkId);

  bool isP2PAvailable() const { return dataPath_.isAvailable(); }
  // One way, in ms. 0 unless exactly one member is connected and has answered.
  uint16_t delay() const;
  // Of media and messages since the latest open, with the IP and UDP headers.
  uint32_t txBytes() const { return dataPath_.txBytes(); }

  // Audio always travels by relay.
  static int sendAudioPacket(const audio_packet_t& /*record*/) { return -kErrFailed; }
  // While the path is available, any stream but the high one is dropped.
  int sendVideoPacket(video_packet_t& record) { return dataPath_.sendVideoPacket(record); }
  int sendBroadcastPacket3(broadcast_packet_t& record) { return dataPath_.sendBroadcastPacket3(record); }
  int sendVendorData(broadcast_packet_t& record) { return dataPath_.sendVendorData(record); }

 private:
  void bindHandlers();
  int openP2PChannel();
  void closeP2PChannel();
  void startOver();

  void onKavcEvent(const KavcEventData& event);
  void onNetworkChanged(bool ipv6OnlyChanged, int32_t oldType, int32_t newType);
  void onTimer();

  void onUdpPacket(const ip::sockaddr_t& from, unpacker& in, uint16_t serverType, uint16_t uri);
  bool maySend(const ip::sockaddr_t& from, uint16_t uri) const;
  void onJoinIceReply(const p_join_ice3_reply& reply, const ip::sockaddr_t& from);
  void onQuitIceReply(const p_quit_ice_reply& reply);
  void onPeerChangeAddr(const p_peer_change_addr& notice);

  P2PChannel channel_;
  IceServers servers_{channel_};
  P2PMembers members_{channel_, servers_};
  P2PDataPath dataPath_{channel_, servers_, members_};
  event_dispatcher dispatcher_;
  std::unique_ptr<event_timer> timer_;
  bool opened_ = false;
  uint32_t seed_ = 0;  // the channel's id, which picks the servers; while it is 0, a directory result picks them anew
};

}  // namespace sorvan
