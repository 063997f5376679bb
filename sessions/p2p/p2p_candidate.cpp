/*
 * Tells whether a sender's address belongs to a member, and keeps the member's delay as the least
 * of a short window of samples.
 */
#include "sessions/p2p/p2p_candidate.h"

#include <algorithm>
#include <cinttypes>

#include "commons/util/format.h"
#include "sessions/packets/ice_text.h"

namespace sorvan {
namespace {

constexpr size_t kDelaySamples = 4;

}  // namespace

bool P2PCandidate::hasAddress(const ip::sockaddr_t& sender) const {
  return sender == observedAddress ||
         std::ranges::find(addresses, sender, &address_info_v2::to_address) != addresses.end();
}

void P2PCandidate::addDelaySample(uint16_t sampleMs) {
  if (delaySamples.size() == kDelaySamples) delaySamples.erase(delaySamples.begin());
  delaySamples.push_back(sampleMs);
  // After 40, 30, 50, 60 the delay is 30; two more samples of 70 push out 40 and 30, and it rises
  // to 50.
  delay = std::ranges::min(delaySamples);
}

std::string P2PCandidate::toString() const {
  return format("id: %s, uid: %u, addresses: %s, *: %s, status: %d, lastTick: %" PRIu64, peerId.c_str(), uid,
                bracketAddresses(addresses).c_str(), ip::to_string(observedAddress).c_str(), static_cast<int>(state),
                lastActivity);
}

}  // namespace sorvan
