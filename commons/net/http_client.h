#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commons/lifetime/callback.h"
#include "commons/net/ip_address.h"

struct evhttp_uri;

namespace sorvan {

class event_engine;
class http_connection;

// Fetches a URL with a plain HTTP GET, one request at a time, and follows 301 and 302 up to ten times.
class http_client {
 public:
  // Gets 0 for status 200, any other status as it is, or kErrNetworkDown when no usable answer came. It is called from
  // the loop, never from inside request(), and may destroy the client or start its next request.
  using completion = std::function<void(int result)>;

  // An empty `host_header` takes the host of the first URL requested, and keeps it. Host names go to `name_servers`,
  // or without any to the system's.
  http_client(event_engine& engine, std::string url, completion on_done, std::string host_header = {},
              std::vector<ip::sockaddr_t> name_servers = {});
  // Abandons a request in flight, as the next request() does: it never completes.
  ~http_client();

  http_client(const http_client&) = delete;
  http_client& operator=(const http_client&) = delete;

  // 0 when the request is under way; else -kErrNetworkDown, and no completion follows.
  int request();
  int request(const std::string& url);

  // Inside the completion: moves up to `length` bytes out of the body and returns their number. -kErrNetworkDown
  // without a response.
  int read_body(void* buffer, size_t length);

 private:
  int make_request(const evhttp_uri& url);
  void on_response();
  bool follow_redirect(const std::string& location);

  event_engine& engine_;
  const std::string url_;
  const callback<void(int)> on_done_;
  std::string host_header_;
  const std::vector<ip::sockaddr_t> name_servers_;
  int redirects_ = 0;
  std::unique_ptr<http_connection> connection_;
};

}  // namespace sorvan
