#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <event2/buffer.h>
#include <event2/event.h>
#include <event2/http.h>

#include "commons/lifetime/c_handle.h"
#include "commons/lifetime/callback.h"
#include "commons/net/ip_address.h"

namespace sorvan {

class dns_request;

struct http_get {
  std::string host;  // as in a URL: a name, an IPv4 address, or an IPv6 address in brackets
  uint16_t port = 0;
  std::string target;
  std::string host_header;
};

// One GET on a connection of its own, from the name lookup to the whole response. Destroying it abandons the request.
class http_connection {
 public:
  static constexpr int kNoResponse = 0;

  // `on_finished` is called from the loop, outside libevent's HTTP layer, so it may destroy the connection.
  http_connection(event_base* base, http_get get, std::function<void()> on_finished);
  ~http_connection();

  http_connection(const http_connection&) = delete;
  http_connection& operator=(const http_connection&) = delete;

  // After false, nothing follows.
  bool start(const std::vector<ip::sockaddr_t>& name_servers);

  int status() const { return status_; }
  const std::string& location() const { return location_; }
  int read_body(void* buffer, size_t length) { return evbuffer_remove(body_.get(), buffer, length); }

 private:
  void on_resolved(const std::vector<std::string>& addresses);
  bool send_request(const std::string& address);
  void limit_unparsed_input();
  void on_response(evhttp_request* response);
  void finish();
  void report();

  event_base* base_;
  const http_get get_;
  const callback<void()> on_finished_;
  c_handle<event, event_free> finished_;
  std::unique_ptr<dns_request> lookup_;
  c_handle<evhttp_connection, evhttp_connection_free> connection_;
  evhttp_request* request_ = nullptr;  // libevent's, until it has called back

  int status_ = kNoResponse;
  std::string location_;
  c_handle<evbuffer, evbuffer_free> body_;
};

}  // namespace sorvan
