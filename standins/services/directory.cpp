#include "standins/services/directory.h"

#include "commons/time/clock.h"
#include "sessions/packets/relay_packets.h"
#include "standins/services/ticket.h"

namespace sorvan::standin {
namespace {

constexpr uint32_t kLargestCid = 1'000'000'000;

std::vector<uint8_t> octetsOf(const auto& value) {
  const auto* first = reinterpret_cast<const uint8_t*>(&value);
  return {first, first + sizeof value};
}

void addRelay(std::vector<address_info_v1>& list, const std::string& host) {
  if (ip::is_ipv4_address(host)) list.push_back({parse_ipv4(host), kRelayEchoPort});
}

void addRelay(std::vector<address_info_v2>& list, const std::string& host) { list.push_back({host, {kRelayEchoPort}}); }

void addRelay(std::vector<relay_address_v3>& list, const std::string& host, const std::string& ticket) {
  if (ip::is_ipv4_address(host)) list.push_back({.ip = parse_ipv4(host), .port = kRelayPort, .ticket = ticket});
}

void addRelay(std::vector<relay_address_v4>& list, const std::string& host, const std::string& ticket) {
  const ip::sockaddr_t address = ip::to_address(host, kRelayPort);
  list.push_back({.ip = address.family() == AF_INET ? octetsOf(address.v4.sin_addr) : octetsOf(address.v6.sin6_addr),
                  .port = kRelayPort,
                  .ticket = ticket});
}

}  // namespace

Directory::Directory(event_engine& loop, std::string host, std::vector<std::string> relayHosts)
    : Server(loop, std::move(host)), relayHosts_(std::move(relayHosts)) {
  on(&Directory::listRelays<PGetKav_v1, PGetKav_Res_v1>);
  on(&Directory::listRelays<PGetKav_v2, PGetKav_Res_v2>);
  on(&Directory::createChannel<PCreateChannelAndGetAddrs_v3, PCreateChannelAndGetAddrs_Res_v3>);
  on(&Directory::createChannel<PCreateChannelAndGetAddrs_v4, PCreateChannelAndGetAddrs_Res_v4>);
  for (const uint16_t port : kPorts) {
    listen(Transport::udp, port);
    listen(Transport::tcp, port);
  }
}

uint32_t Directory::cidOf(const std::string& channelName) {
  return std::hash<std::string>()(channelName) % kLargestCid + 1;
}

template <class Request, class Answer>
void Directory::listRelays(const Request& request, const Client& from) {
  Answer answer;
  answer.code = verdictOn(request.vendorKey);
  if (answer.code == DirectoryCode::kSuccess) {
    for (const std::string& relay : relayHosts_) addRelay(answer.addresses, relay);
  }
  send(from, answer);
}

template <class Request, class Answer>
void Directory::createChannel(const Request& request, const Client& from) {
  Answer answer;
  answer.code = verdictOn(request.key);
  answer.serverTs = now_ms();
  if (answer.code == DirectoryCode::kSuccess) {
    answer.cid = cidOf(request.channelName);
    answer.uid = request.uid != 0 ? request.uid : nextUid_++;
    for (const std::string& relay : relayHosts_)
      addRelay(answer.relays, relay, makeTicket(relay, answer.cid, answer.uid));
    answer.detail = {{DirectoryDetail::kWanIp, ip::address_to_string(from.address)},
                     {DirectoryDetail::kCountry, country_}};
  }
  send(from, answer);
}

uint32_t Directory::verdictOn(const std::string& key) const {
  const auto refused = refusedKeys_.find(key);
  return refused != refusedKeys_.end() ? refused->second : refusal();
}

}  // namespace sorvan::standin
