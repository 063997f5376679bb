// What a client and a directory server say, over UDP and TCP alike. Each exchange has one version for IPv4 servers and
// one for IPv6 servers.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "commons/net/address_info.h"
#include "commons/packet/packet.h"

namespace sorvan {

// The values of an answer's `code` that a client tells apart. Any other but kSuccess is a plain rejection.
struct DirectoryCode {
  static constexpr uint32_t kSuccess = 0;
  static constexpr uint32_t kInvalidVendorKey = 5;
  static constexpr uint32_t kInvalidChannelName = 7;
  static constexpr uint32_t kInvalidDynamicKey = 9;
  static constexpr uint32_t kDynamicKeyExpired = 10;
  static constexpr uint32_t kInvalidChannelKey = 11;
};

// The keys of a create-channel answer's `detail`.
struct DirectoryDetail {
  static constexpr const char* kWanIp = "uip";
  static constexpr const char* kCountry = "country";
};

struct GetKavBody {
  std::string vendorKey;

  static auto fields(auto& self) { return std::tie(self.vendorKey); }
};

// Asks for relay servers without joining a channel.
struct PGetKav_v1 : packet_of<PGetKav_v1, Service::directory, 28>, GetKavBody {};
struct PGetKav_v2 : packet_of<PGetKav_v2, Service::directory, 38>, GetKavBody {};

struct address_info_v1 {
  uint32_t ip = 0;  // in network order
  uint16_t port = 0;

  static auto fields(auto& self) { return std::tie(self.ip, self.port); }
};

template <class Address>
struct GetKavResBody {
  uint32_t code = 0;
  std::vector<Address> addresses;

  static auto fields(auto& self) { return std::tie(self.code, self.addresses); }
};

struct PGetKav_Res_v1 : packet_of<PGetKav_Res_v1, Service::directory, 29>, GetKavResBody<address_info_v1> {};
struct PGetKav_Res_v2 : packet_of<PGetKav_Res_v2, Service::directory, 39>, GetKavResBody<address_info_v2> {};

struct CreateChannelBody {
  uint64_t ts = 0;  // now_ms() at sending
  std::string key;
  std::string channelName;
  std::string info;
  std::map<std::string, std::string> detail;
  uint32_t uid = 0;  // 0 lets the server choose

  static auto fields(auto& self) {
    return std::tie(self.ts, self.key, self.channelName, self.info, self.detail, self.uid);
  }
};

// Creates or looks up a channel, and asks for its relay servers with a ticket for each.
struct PCreateChannelAndGetAddrs_v3 : packet_of<PCreateChannelAndGetAddrs_v3, Service::directory, 36>,
                                      CreateChannelBody {};
struct PCreateChannelAndGetAddrs_v4 : packet_of<PCreateChannelAndGetAddrs_v4, Service::directory, 40>,
                                      CreateChannelBody {};

template <class Ip>
struct TicketedRelay {
  uint16_t reserved = 0;
  Ip ip{};  // in network order
  uint16_t port = 0;
  std::string ticket;

  static auto fields(auto& self) { return std::tie(self.reserved, self.ip, self.port, self.ticket); }
};

using relay_address_v3 = TicketedRelay<uint32_t>;
using relay_address_v4 = TicketedRelay<std::vector<uint8_t>>;  // 4 or 16 bytes make an address

template <class Relay>
struct CreateChannelResBody {
  uint32_t code = 0;
  uint32_t cid = 0;
  uint32_t uid = 0;
  uint64_t serverTs = 0;  // ms
  std::string extra;
  std::vector<Relay> relays;
  std::map<std::string, std::string> detail;

  static auto fields(auto& self) {
    return std::tie(self.code, self.cid, self.uid, self.serverTs, self.extra, self.relays, self.detail);
  }
};

struct PCreateChannelAndGetAddrs_Res_v3 : packet_of<PCreateChannelAndGetAddrs_Res_v3, Service::directory, 37>,
                                          CreateChannelResBody<relay_address_v3> {};
struct PCreateChannelAndGetAddrs_Res_v4 : packet_of<PCreateChannelAndGetAddrs_Res_v4, Service::directory, 41>,
                                          CreateChannelResBody<relay_address_v4> {};

}  // namespace sorvan
