#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commons/net/address_info.h"
#include "commons/net/udp_server.h"

namespace sorvan {

class CallContext;
class LinkListener;

// When the direct path first got that far since it was opened, by now_ms(); 0 until then.
struct P2PMilestones {
  uint64_t openTs = 0;
  uint64_t joinIceTs = 0;
  uint64_t startStunTs = 0;
  uint64_t succStunTs = 0;
  uint64_t sendDataBeginTs = 0;
};

// What the parts of the direct path share: one socket, and who this user is to the ICE servers and to other members.
struct P2PChannel {
  P2PChannel(CallContext& callContext, LinkListener& linkListener, int32_t id);

  // Takes the resource and the peer id for the running call.
  void identify();
  // kOk, -kErrNotSupported on an IPv6-only network, or -kErrBindSocket.
  int bind(udp_server::packet_handler onPacket);
  // Forgets everything, the link id included.
  void close();

  // Whether a packet that names these is meant for this user. Logs why not.
  bool matchResource(const std::string& namedResource, const std::string& namedPeerId, uint32_t namedUid) const;

  CallContext& call;
  LinkListener& listener;
  int32_t linkId;
  udp_server socket;
  std::string resource;
  std::string peerId;
  std::vector<address_info_v2> localAddresses;
  P2PMilestones milestones;
};

// For the log: a resource begins with the vendor key, of which this leaves four characters.
std::string maskResource(std::string resource);

}  // namespace sorvan
