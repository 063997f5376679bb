/*
 * Holds the names and the socket that the parts of the direct path share. identify() sets the
 * names, bind() opens the socket and notes the local address, and close() drops them all. In
 * between, matchResource() compares what a packet names with them, so identify() has to come
 * before the first packet.
 */
#include "sessions/p2p/p2p_channel.h"

#include <cerrno>
#include <utility>

#include "commons/log/log.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

constexpr char kEndOfVendorKey = '-';
constexpr size_t kUnmaskedLength = 4;

}  // namespace

P2PChannel::P2PChannel(CallContext& callContext, LinkListener& linkListener, int32_t id)
    : call(callContext), listener(linkListener), linkId(id), socket(callContext.context().eventEngine()) {}

void P2PChannel::identify() {
  // The servers know a process by one peer id for all its life.
  static const uint64_t kFirstJoinTime = call.joinTime();
  // Key "abcdef" and channel "room" give "abcdef-room". maskResource() finds the end of the key by
  // this separator.
  resource = call.context().vendorKey() + kEndOfVendorKey + call.channelName();
  peerId = "peer-" + std::to_string(kFirstJoinTime);
}

int P2PChannel::bind(udp_server::packet_handler onPacket) {
  if (!call.isIpv4Preferred()) return -kErrNotSupported;
  if (!socket.open(std::move(onPacket), call.preferredAddressFamily())) {
    log(LogLevel::error, "[ch%d] cannot bind to socket, err=%d", linkId, errno);
    return -kErrBindSocket;
  }
  // The socket has the wildcard address, which is of no use to the other member.
  const std::string& address = call.context().networkInfo().local_address();
  // The port can be asked for once the socket is open. Without a local address the list stays
  // empty, and the bind still succeeds.
  if (!address.empty()) localAddresses.push_back({address, {socket.local_port()}});
  return kOk;
}

void P2PChannel::close() {
  socket.close();
  linkId = 0;
  resource.clear();
  peerId.clear();
  localAddresses.clear();
  // With the times back at 0, the next open reports its first steps again.
  milestones = {};
}

bool P2PChannel::matchResource(const std::string& namedResource, const std::string& namedPeerId,
                               uint32_t namedUid) const {
  if (namedResource != resource) {
    log(LogLevel::warning, "[ch%d] resource '%s' mismatch '%s'", linkId, maskResource(resource).c_str(),
        maskResource(namedResource).c_str());
    return false;
  }
  if (namedPeerId != peerId) {
    log(LogLevel::warning, "[ch%d] peer id '%s' mismatch '%s'", linkId, peerId.c_str(), namedPeerId.c_str());
    return false;
  }
  if (namedUid != call.uid()) {
    log(LogLevel::warning, "[ch%d] peer uid %u mismatch %u", linkId, call.uid(), namedUid);
    return false;
  }
  return true;
}

std::string maskResource(std::string resource) {
  // "abcdef-room" becomes "abcd**-room". A key of four characters or fewer is left as it is.
  for (size_t i = 0; i < resource.size() && resource[i] != kEndOfVendorKey; ++i) {
    if (i >= kUnmaskedLength) resource[i] = '*';
  }
  return resource;
}

}  // namespace sorvan
