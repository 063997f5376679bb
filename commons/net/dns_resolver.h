#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "commons/net/ip_address.h"

struct event_base;

namespace sorvan {

// Gets 0 and the address texts, which may be none, or libevent's getaddrinfo error and none.
using dns_callback = std::function<void(int error, const std::vector<std::string>& addresses)>;

// Looks host names up without blocking the loop. Destroying it cancels what is pending.
class dns_resolver {
 public:
  // Without `name_servers`, each lookup reads the system's configuration and hosts file afresh.
  explicit dns_resolver(std::vector<ip::sockaddr_t> name_servers = {});
  ~dns_resolver();

  dns_resolver(const dns_resolver&) = delete;
  dns_resolver& operator=(const dns_resolver&) = delete;

  // Unless it is cancelled, `done` is called once, from the loop and never from in here; it may destroy the resolver.
  // An owner waits for one answer at a time: while it does, a further lookup only competes for the first callback.
  void resolve(const void* owner, dns_callback done, event_base* base, const std::string& host, int family,
               int socket_type, int protocol, int flags);

 private:
  friend class dns_request_handle;
  struct lookup;

  void on_resolved(lookup& answered, int error, const std::vector<std::string>& addresses);
  void forget(const void* owner);

  const std::vector<ip::sockaddr_t> name_servers_;
  std::unordered_map<const void*, std::shared_ptr<lookup>> lookups_;
};

// Stands for the lookup that `owner` has pending when the handle is made, and cancels it when destroyed. It may outlive
// both the lookup and the resolver.
class dns_request_handle {
 public:
  dns_request_handle(dns_resolver& resolver, const void* owner);
  ~dns_request_handle() { cancel(); }

  dns_request_handle(const dns_request_handle&) = delete;
  dns_request_handle& operator=(const dns_request_handle&) = delete;

  void cancel();

 private:
  dns_resolver& resolver_;
  std::weak_ptr<dns_resolver::lookup> lookup_;
};

}  // namespace sorvan
