/*
 * Turns the answers of a directory server into one kind of event, whichever version of the packet
 * brought them. One template handles created channels and another relay lists; both keep the
 * server's raw code in the event and set a local error code when the server refused or no relay is
 * left. useConfiguredRelays() can then replace the relays with a given list.
 */
#include "sessions/directory/kavc_answers.h"

#include <cstring>
#include <optional>
#include <utility>

#include "sessions/packets/relay_packets.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

int32_t relayListRefusal(uint32_t serverCode) {
  switch (serverCode) {
    case DirectoryCode::kInvalidVendorKey: return kErrInvalidVendorKey;
    case DirectoryCode::kInvalidChannelName: return kErrInvalidChannelName;
    default: return kErrLookupChannelRejected;
  }
}

int32_t createChannelRefusal(uint32_t serverCode) {
  switch (serverCode) {
    case DirectoryCode::kInvalidChannelKey: return kErrInvalidVendorKey;
    case DirectoryCode::kInvalidDynamicKey: return kErrInvalidDynamicKey;
    case DirectoryCode::kDynamicKeyExpired: return kErrDynamicKeyExpired;
    // Codes without a case here go through the shorter table, so an invalid channel name gives the
    // same error for both kinds of request.
    default: return relayListRefusal(serverCode);
  }
}

std::string hostOf(uint32_t ipv4) { return ip::in_addr_to_string(ipv4); }
std::string hostOf(const std::string& text) { return text; }

std::optional<std::string> hostOf(const std::vector<uint8_t>& bytes) {
  ip::sockaddr_t address;
  // The length alone tells the family: 4 bytes are IPv4, 16 are IPv6, and any other length gives
  // no host.
  if (bytes.size() == sizeof(in_addr)) {
    address.v4 = {.sin_family = AF_INET};
    std::memcpy(&address.v4.sin_addr, bytes.data(), bytes.size());
  } else if (bytes.size() == sizeof(in6_addr)) {
    address.v6.sin6_family = AF_INET6;
    std::memcpy(&address.v6.sin6_addr, bytes.data(), bytes.size());
  } else {
    return std::nullopt;
  }
  return ip::address_to_string(address);
}

template <class Relay>
KavcEventData createChannelEvent(const CreateChannelResBody<Relay>& answer) {
  KavcEventData event{.cid = answer.cid, .uid = answer.uid, .serverCode = static_cast<int32_t>(answer.code)};
  for (const Relay& relay : answer.relays) {
    // A plain string from hostOf() always fills the optional, so only raw bytes of a wrong length
    // cause a relay to be left out.
    const std::optional<std::string> host = hostOf(relay.ip);
    if (host) event.relays.push_back({*host, relay.port, relay.ticket});
  }
  if (answer.code != DirectoryCode::kSuccess) {
    event.code = createChannelRefusal(answer.code);
  } else if (event.relays.empty()) {
    // Also reached when the server listed relays but none had a readable address.
    event.code = kErrNoAvailableChannel;
  } else {
    event.wanIp = detailOf(answer.detail, DirectoryDetail::kWanIp);
  }
  return event;
}

template <class Address>
KavcEventData relayListEvent(const GetKavResBody<Address>& answer) {
  KavcEventData event{.cid = KavcEventData::kNoChannel,
                      .uid = KavcEventData::kNoChannel,
                      .serverCode = static_cast<int32_t>(answer.code)};
  if (answer.code != DirectoryCode::kSuccess) {
    event.code = relayListRefusal(answer.code);
  } else if (answer.addresses.empty()) {
    event.code = kErrNoAvailableChannel;
  } else {
    // A list is only ever wanted for the echo and last-mile tests, whichever ports it names.
    for (const Address& each : answer.addresses) event.relays.push_back({hostOf(each.ip), kRelayEchoPort});
  }
  return event;
}

}  // namespace

KavcEventData toEvent(const PCreateChannelAndGetAddrs_Res_v3& answer) { return createChannelEvent(answer); }
KavcEventData toEvent(const PCreateChannelAndGetAddrs_Res_v4& answer) { return createChannelEvent(answer); }
KavcEventData toEvent(const PGetKav_Res_v1& answer) { return relayListEvent(answer); }
KavcEventData toEvent(const PGetKav_Res_v2& answer) { return relayListEvent(answer); }

std::string detailOf(const std::map<std::string, std::string>& detail, const std::string& key) {
  const auto found = detail.find(key);
  return found != detail.end() ? found->second : std::string();
}

void useConfiguredRelays(KavcEventData& event, const std::vector<std::string>& hosts, uint16_t port) {
  std::vector<RelayAddress> relays;
  for (const std::string& host : hosts) {
    // Host names are skipped. From one name and two addresses come two relays, both at `port` and
    // without the tickets of those they replace.
    if (ip::is_ip_address(host)) relays.push_back({host, port});
  }
  if (!relays.empty()) event.relays = std::move(relays);
}

}  // namespace sorvan
