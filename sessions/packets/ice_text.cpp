/*
 * Turns lists of addresses or peers into text through one template, which picks the overload for
 * the element's type.
 */
#include "sessions/packets/ice_text.h"

namespace sorvan {
namespace {

std::string toText(const address_info_v2& address) { return address.to_string(); }
std::string toText(const peer_info& peer) { return peer.peerId + ' ' + std::to_string(peer.uid); }

std::string join(const auto& elements, std::string_view separator) {
  std::string text;
  for (const auto& element : elements) {
    // Compares addresses, not values, so a later duplicate of the first element still gets its
    // separator; the elements must be contiguous.
    if (&element != elements.data()) text += separator;
    text += toText(element);
  }
  return text;
}

}  // namespace

std::string joinAddresses(const std::vector<address_info_v2>& addresses, std::string_view separator) {
  return join(addresses, separator);
}

std::string bracketAddresses(const std::vector<address_info_v2>& addresses) {
  // An empty list gives "[]", not "[,]".
  return '[' + join(addresses, ",") + (addresses.empty() ? "]" : ",]");
}

std::string joinPeers(const std::vector<peer_info>& peers, std::string_view separator) {
  return join(peers, separator);
}

}  // namespace sorvan
