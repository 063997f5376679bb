#include "sessions/relay/kav_server_list.h"

#include <algorithm>

#include "commons/log/log.h"
#include "commons/time/clock.h"
#include "sessions/address_conversion.h"
#include "sessions/packets/kavc_event.h"

namespace sorvan {
namespace {

auto findExactly(auto& servers, const ip::sockaddr_t& address) {
  return std::find_if(servers.begin(), servers.end(), [&](const auto& server) { return server.address == address; });
}

auto findInEitherForm(auto& servers, const ip::sockaddr_t& address) {
  const ip::sockaddr_t wanted = ip::to_v6(address);
  return std::find_if(servers.begin(), servers.end(),
                      [&](const auto& server) { return ip::to_v6(server.address) == wanted; });
}

}  // namespace

void KavServerList::update(const std::vector<RelayAddress>& relays) {
  std::for_each(relays.rbegin(), relays.rend(), [this](const RelayAddress& relay) {
    const ip::sockaddr_t address = toDestination(relay.ip, relay.port);
    if (const auto server = findExactly(disabled_, address); server != disabled_.end()) {
      server->lastSelected = 0;
      available_.splice(available_.begin(), disabled_, server);
      log(LogLevel::info, "[kav] recycle server: %s", ip::to_string(address).c_str());
    } else if (findExactly(available_, address) == available_.end() && findExactly(inUse_, address) == inUse_.end()) {
      available_.push_front({.address = address, .ticket = relay.ticket});
      log(LogLevel::info, "[kav] added server: %s", ip::to_string(address).c_str());
    }
  });
}

bool KavServerList::select(ip::sockaddr_t& address, std::string& ticket, bool wantIpv4) {
  const uint64_t now = tick_ms();
  for (auto server = available_.begin(); server != available_.end(); ++server) {
    if (wantIpv4 && server->address.family() != AF_INET) continue;
    if (server->lastSelected != 0 && server->lastSelected >= now) {
      log(LogLevel::info, "[kav] %s not selected, ts=%u", ip::to_string(server->address).c_str(),
          static_cast<uint32_t>(server->lastSelected));
      continue;
    }
    ip::sockaddr_t converted;
    if (!ip::to_family(server->address, converted, wantIpv4)) continue;

    address = converted;
    ticket = server->ticket;
    server->lastSelected = now;
    inUse_.splice(inUse_.end(), available_, server);
    log(LogLevel::info, "[kav] selected: %s", ip::to_string(address).c_str());
    return true;
  }
  log(LogLevel::error, "[kav] No available kav can be selected. %zu in list", available_.size());
  return false;
}

bool KavServerList::isInUse(const ip::sockaddr_t& address) const {
  return findInEitherForm(inUse_, address) != inUse_.end();
}

bool KavServerList::isTimedOut(const ip::sockaddr_t& address, uint64_t now, uint64_t timeoutMs, bool restamp) {
  const auto server = findInEitherForm(inUse_, address);
  if (server == inUse_.end() || now < server->lastSelected + timeoutMs) return false;
  if (restamp) server->lastSelected = now;
  return true;
}

void KavServerList::reportFailure(const ip::sockaddr_t& address) {
  const auto server = findInEitherForm(inUse_, address);
  if (server == inUse_.end()) {
    log(LogLevel::warning, "[kav] reportFailure: cannot find in inuse list: %s", ip::to_string(address).c_str());
    return;
  }
  disabled_.splice(disabled_.end(), inUse_, server);
  log(LogLevel::info, "[kav] KAV %s is disabled due to failing to join", ip::to_string(address).c_str());
}

void KavServerList::reportSuccess(const ip::sockaddr_t& address) {
  if (isInUse(address)) return;
  for (std::list<Server>* servers : {&disabled_, &available_}) {
    const auto server = findInEitherForm(*servers, address);
    if (server != servers->end()) return inUse_.splice(inUse_.end(), *servers, server);
  }
}

void KavServerList::release(const ip::sockaddr_t& address) {
  const auto server = findInEitherForm(inUse_, address);
  if (server != inUse_.end()) available_.splice(available_.end(), inUse_, server);
}

void KavServerList::clear() {
  available_.clear();
  inUse_.clear();
  disabled_.clear();
}

}  // namespace sorvan
