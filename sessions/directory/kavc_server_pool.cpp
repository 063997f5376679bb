/*
 * Hands out directory servers and moves each between two queues of pointers into `all_`, which
 * owns the entries. select() takes one from `available_` and stamps the tick; a reported result or
 * collectTimedOut() puts it back, in front after a success and at the back otherwise. A failure
 * with a code also disables it for a while. The pointers stay good because a forward_list does not
 * move its nodes.
 */
#include "sessions/directory/kavc_server_pool.h"

#include <algorithm>

#include "commons/log/log.h"
#include "commons/time/clock.h"
#include "sessions/address_conversion.h"

namespace sorvan {
namespace {

constexpr uint32_t kFirstBackoffMs = 4000;
constexpr uint32_t kMaxBackoffMs = 30000;

void backOff(KavcServerEntry& entry) {
  const bool escalates = entry.backoffMs != 0 && !entry.succeeded;
  // Failures in a row give 4000, 8000, 16000 and then 30000 ms, where doubling would give 32000. A
  // server that has ever succeeded stays at 4000, and forgive() starts the row anew.
  entry.backoffMs = escalates ? std::min(2 * entry.backoffMs, kMaxBackoffMs) : kFirstBackoffMs;
  entry.timeMs = tick_ms() + entry.backoffMs;
  log(LogLevel::info, "[kavc] %s is reported failure, and will be disabled for %u ms",
      ip::to_string(entry.address).c_str(), entry.backoffMs);
}

void forgive(KavcServerEntry& entry) {
  entry.backoffMs = 0;
  entry.timeMs = 0;
}

}  // namespace

std::vector<KavcServerPool::Endpoint> KavcServerPool::expandPorts(const std::vector<std::string>& hosts) {
  std::vector<Endpoint> endpoints;
  for (const uint16_t port : kDefaultPorts) {
    for (const std::string& host : hosts) endpoints.push_back({host, port});
  }
  return endpoints;
}

void KavcServerPool::update(const std::vector<Endpoint>& endpoints) {
  for (const Endpoint& endpoint : endpoints) {
    const ip::sockaddr_t server = toDestination(endpoint.host, endpoint.port);
    addUnlessKnown(server);
    if (ip::is_valid_ipv4(server)) addUnlessKnown(ip::to_v6(server));
  }
}

void KavcServerPool::addUnlessKnown(const ip::sockaddr_t& server) {
  if (contains(server)) return;
  // Both lists grow at the front, so that reset() can rebuild this order from `all_` alone.
  all_.push_front({.address = server});
  available_.push_front(&all_.front());
}

void KavcServerPool::clear() {
  // The pointers dangle until reset() empties both queues, which it does without reading through
  // them.
  all_.clear();
  reset();
}

void KavcServerPool::reset() {
  selected_.clear();
  available_.clear();
  for (KavcServerEntry& entry : all_) available_.push_back(&entry);
}

bool KavcServerPool::select(ip::sockaddr_t& out, bool wantIpv4) {
  const uint64_t now = tick_ms();
  const int family = wantIpv4 ? AF_INET : AF_INET6;
  const auto found = std::ranges::find_if(available_, [&](const KavcServerEntry* each) {
    return each->address.family() == family && (each->timeMs == 0 || each->timeMs < now);
  });
  if (found == available_.end()) {
    log(LogLevel::error, "[kavc] No available KAVC can be selected. %zu in list", available_.size());
    return false;
  }
  KavcServerEntry* entry = *found;
  available_.erase(found);
  selected_.push_back(entry);
  // Overwrites the end of a past back-off. As long as ticks do not go back, appending keeps
  // `selected_` oldest first, which collectTimedOut() relies on.
  entry->timeMs = now;
  out = entry->address;
  log(LogLevel::info, "[kavc] selected: %s", ip::to_string(out).c_str());
  return true;
}

void KavcServerPool::reportFailure(const ip::sockaddr_t& server, int32_t code) {
  KavcServerEntry* entry = takeSelected(server);
  if (entry == nullptr) return;
  if (code != 0) {
    backOff(*entry);
  } else {
    forgive(*entry);
  }
  available_.push_back(entry);
}

void KavcServerPool::reportSuccess(const ip::sockaddr_t& server) {
  KavcServerEntry* entry = takeSelected(server);
  if (entry == nullptr) return;
  forgive(*entry);
  entry->succeeded = true;
  available_.push_front(entry);
}

int32_t KavcServerPool::collectTimedOut(uint32_t timeoutMs, std::vector<ip::sockaddr_t>* out) {
  const uint64_t now = tick_ms();
  int32_t count = 0;
  // Stops at the first server still within its time: one selected at tick 1000 with a time-out of
  // 3000 is taken from tick 4000 on.
  for (; !selected_.empty() && now - selected_.front()->timeMs >= timeoutMs; ++count) {
    KavcServerEntry* entry = selected_.front();
    selected_.pop_front();
    forgive(*entry);
    available_.push_back(entry);
    if (out != nullptr) out->push_back(entry->address);
  }
  return count;
}

bool KavcServerPool::contains(const ip::sockaddr_t& server) const {
  return std::ranges::any_of(all_, [&](const KavcServerEntry& each) { return each.address == server; });
}

KavcServerEntry* KavcServerPool::takeSelected(const ip::sockaddr_t& server) {
  const auto found =
      std::ranges::find_if(selected_, [&](const KavcServerEntry* each) { return each->address == server; });
  // An answer that comes after collectTimedOut() took the server back changes nothing, unless the
  // server was selected again.
  if (found == selected_.end()) return nullptr;
  KavcServerEntry* entry = *found;
  selected_.erase(found);
  return entry;
}

}  // namespace sorvan
