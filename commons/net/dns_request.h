#pragma once

#include <netdb.h>

#include <memory>
#include <string>
#include <vector>

#include "commons/net/dns_resolver.h"

namespace sorvan {

// One question to libevent's resolver, on a name-server state of its own. Destroying it cancels the question.
class dns_request {
 public:
  // `done` is called from the loop, never from in here, and may destroy the request.
  dns_request(event_base* base, const std::vector<ip::sockaddr_t>& name_servers, const std::string& host,
              const addrinfo& hints, dns_callback done);
  ~dns_request();

  dns_request(const dns_request&) = delete;
  dns_request& operator=(const dns_request&) = delete;

 private:
  struct state;

  static void on_result(int error, addrinfo* results, void* argument);
  static void on_finished(int, short, void* argument);

  std::weak_ptr<state> state_;
};

}  // namespace sorvan
