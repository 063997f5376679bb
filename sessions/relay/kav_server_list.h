#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "commons/net/ip_address.h"

namespace sorvan {

struct RelayAddress;

// The relay servers that the directory has named during a call. Each is available, in use by a session, or disabled.
// A server in use is found by its IPv4 address and by the NAT64 form of it alike.
class KavServerList {
 public:
  // New servers and disabled ones go ahead of the available, in the order given. A known server keeps its ticket.
  void update(const std::vector<RelayAddress>& relays);

  // Takes the first available server of that family into use. An IPv4 server can be reached by IPv6 too.
  bool select(ip::sockaddr_t& address, std::string& ticket, bool wantIpv4);

  bool isInUse(const ip::sockaddr_t& address) const;
  // Whether `timeoutMs` have passed since the server was selected or, with `restamp`, since this last held.
  bool isTimedOut(const ip::sockaddr_t& address, uint64_t now, uint64_t timeoutMs, bool restamp);

  // Disables a server until the directory names it again.
  void reportFailure(const ip::sockaddr_t& address);
  // A server may accept a login after it was given up. It is in use again then, or a second session would join it.
  void reportSuccess(const ip::sockaddr_t& address);
  // Makes the server of a session that has ended available again, behind the others.
  void release(const ip::sockaddr_t& address);

  void clear();

 private:
  struct Server {
    ip::sockaddr_t address;  // as the directory gave it
    std::string ticket;
    uint64_t lastSelected = 0;
  };

  std::list<Server> available_;
  std::list<Server> inUse_;
  std::list<Server> disabled_;
};

}  // namespace sorvan
