#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <forward_list>
#include <string>
#include <vector>

#include "commons/net/ip_address.h"

namespace sorvan {

struct KavcServerEntry {
  ip::sockaddr_t address;  // all zero, and never selected, when its text was no address
  bool succeeded = false;  // ever
  uint32_t backoffMs = 0;
  // While selected, the tick of the selection. Otherwise the tick until which it is disabled, or 0.
  uint64_t timeMs = 0;
};

// The directory servers that one client may ask, in the order in which to try them. A server is either available or
// selected, which means that it owes an answer.
class KavcServerPool {
 public:
  struct Endpoint {
    std::string host;  // a numeric address
    uint16_t port = 0;
  };

  static constexpr std::array<uint16_t, 3> kDefaultPorts = {8000, 1080, 25000};

  explicit KavcServerPool(const std::vector<std::string>& hosts) { addHosts(hosts); }

  KavcServerPool(const KavcServerPool&) = delete;
  KavcServerPool& operator=(const KavcServerPool&) = delete;

  // All hosts with the first default port, then all with the next.
  static std::vector<Endpoint> expandPorts(const std::vector<std::string>& hosts);

  // Each new server goes to the front, so the last one is tried first. An IPv4 server brings its NAT64 form along.
  void update(const std::vector<Endpoint>& endpoints);
  void addHosts(const std::vector<std::string>& hosts) { update(expandPorts(hosts)); }
  void clear();
  // Makes every server available, in the order that adding gave them.
  void reset();

  // The first available server of that family which is not disabled.
  bool select(ip::sockaddr_t& out, bool wantIpv4);

  // These two ignore a server that is not selected. A failure disables the server for a while, unless `code` is 0.
  void reportFailure(const ip::sockaddr_t& server, int32_t code);
  void reportSuccess(const ip::sockaddr_t& server);
  // Takes back, without a penalty, those selected at least `timeoutMs` ago. `out` may be null.
  int32_t collectTimedOut(uint32_t timeoutMs, std::vector<ip::sockaddr_t>* out);

  bool contains(const ip::sockaddr_t& server) const;
  size_t availableCount() const { return available_.size(); }
  size_t selectedCount() const { return selected_.size(); }

 private:
  void addUnlessKnown(const ip::sockaddr_t& server);
  KavcServerEntry* takeSelected(const ip::sockaddr_t& server);

  std::forward_list<KavcServerEntry> all_;
  std::deque<KavcServerEntry*> available_;
  std::deque<KavcServerEntry*> selected_;  // oldest first
};

}  // namespace sorvan
