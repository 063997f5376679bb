/*
 * Runs one GET at a time through an http_connection and reduces its outcome to one integer for the
 * completion. request() clears the redirect count and hands the parsed URL to make_request(),
 * which replaces the connection. When that connection reports, on_response() either completes or
 * lets follow_redirect() call make_request() again. The body stays in the connection, so
 * read_body() can reach it only until the next request replaces it.
 */
#include "commons/net/http_client.h"

#include <utility>

#include <event2/http.h>
#include <event2/util.h>

#include "commons/event/event_engine.h"
#include "commons/lifetime/c_handle.h"
#include "commons/log/log.h"
#include "commons/net/http_connection.h"
#include "commons/util/c_string.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

constexpr uint16_t kDefaultPort = 80;
constexpr int kMaxRedirects = 10;

using parsed_url = c_handle<evhttp_uri, evhttp_uri_free>;

uint16_t port_of(const evhttp_uri& url) {
  const int port = evhttp_uri_get_port(&url);
  return port < 0 ? kDefaultPort : static_cast<uint16_t>(port);
}

std::string target_of(const evhttp_uri& url) {
  const char* path = evhttp_uri_get_path(&url);
  std::string target = is_null_or_empty(path) ? "/" : path;
  if (const char* query = evhttp_uri_get_query(&url)) target.append("?").append(query);
  return target;
}

}  // namespace

http_client::http_client(event_engine& engine, std::string url, completion on_done, std::string host_header,
                         std::vector<ip::sockaddr_t> name_servers)
    : engine_(engine),
      url_(std::move(url)),
      on_done_(std::move(on_done)),
      host_header_(std::move(host_header)),
      name_servers_(std::move(name_servers)) {}

http_client::~http_client() = default;

int http_client::request() { return request(url_); }

int http_client::request(const std::string& url) {
  connection_.reset();
  redirects_ = 0;
  if (const parsed_url parsed{evhttp_uri_parse(url.c_str())}) return make_request(*parsed);
  log(LogLevel::error, "malformed url: '%s'", url.c_str());
  return -kErrNetworkDown;
}

int http_client::read_body(void* buffer, size_t length) {
  return connection_ && connection_->status() != http_connection::kNoResponse ? connection_->read_body(buffer, length)
                                                                              : -kErrNetworkDown;
}

int http_client::make_request(const evhttp_uri& url) {
  connection_.reset();
  const char* scheme = evhttp_uri_get_scheme(&url);
  if (scheme == nullptr || evutil_ascii_strcasecmp(scheme, "http") != 0) {
    log(LogLevel::error, "url must be http");
    return -kErrNetworkDown;
  }
  const char* host = evhttp_uri_get_host(&url);
  if (is_null_or_empty(host)) {
    log(LogLevel::error, "url must have a host");
    return -kErrNetworkDown;
  }
  if (host_header_.empty()) host_header_ = host;

  http_get get{.host = host, .port = port_of(url), .target = target_of(url), .host_header = host_header_};
  auto connection = std::make_unique<http_connection>(engine_.base(), std::move(get), [this] { on_response(); });
  // Kept only once it has started; the report comes from the loop, so it cannot arrive before the
  // assignment. After a failed start `connection_` stays empty.
  if (!connection->start(name_servers_)) return -kErrNetworkDown;
  connection_ = std::move(connection);
  return 0;
}

// The completion may destroy the client, so no path touches a member after calling it.
void http_client::on_response() {
  switch (const int status = connection_->status()) {
    case HTTP_OK: return on_done_(kOk);
    case http_connection::kNoResponse: return on_done_(kErrNetworkDown);
    case HTTP_MOVEPERM:
    case HTTP_MOVETEMP:
      if (!follow_redirect(connection_->location())) on_done_(kErrNetworkDown);
      return;
    default: return on_done_(status);
  }
}

bool http_client::follow_redirect(const std::string& location) {
  // Counted before the test: the tenth redirect makes this 10 and passes, the eleventh makes it 11
  // and fails.
  if (++redirects_ > kMaxRedirects) {
    log(LogLevel::error, "too many redirects");
    return false;
  }
  // `location` belongs to the connection that make_request() destroys, so it is parsed into a copy
  // first and not read again.
  const parsed_url parsed(location.empty() ? nullptr : evhttp_uri_parse(location.c_str()));
  return parsed && make_request(*parsed) == 0;
}

}  // namespace sorvan
