/*
 * Carries a single GET through libevent's HTTP client and keeps what came back. start() sends at
 * once when the host is a literal address; otherwise a dns_request runs first and on_resolved()
 * sends. Whatever happens after a successful start leads to finish(), which merely activates an
 * event, and the loop then runs report() outside libevent's HTTP callbacks. Status, location and
 * body are copied or moved into members, so the owner can read them after report() has freed the
 * connection.
 */
#include "commons/net/http_connection.h"

#include <arpa/inet.h>

#include <cerrno>
#include <optional>
#include <utility>

#include <event2/bufferevent.h>
#include <event2/util.h>

#include "commons/log/log.h"
#include "commons/net/dns_request.h"
#include "commons/platform/socket_error.h"
#include "commons/queue/run_guarded.h"

namespace sorvan {
namespace {

constexpr ev_ssize_t kMaxBodySize = 1024 * 1024;
constexpr ev_ssize_t kMaxHeadersSize = 64 * 1024;
constexpr int kLowestStatus = 100;

// Strict, because libevent would hand anything else to the system's blocking resolver.
std::optional<std::string> address_literal(const std::string& host) {
  // "[::1]" is parsed as IPv6 without its brackets, while a bare "::1" is tried as IPv4 and
  // refused. One character cannot be both brackets, so the size is at least 2 here and the
  // subtraction does not wrap.
  const bool is_ipv6 = host.starts_with('[') && host.ends_with(']');
  const std::string text = is_ipv6 ? host.substr(1, host.size() - 2) : host;
  // The larger of the two address types, so it has room for the result of either family.
  in6_addr parsed{};
  if (inet_pton(is_ipv6 ? AF_INET6 : AF_INET, text.c_str(), &parsed) != 1) return std::nullopt;
  return text;
}

void log_failed_request(int error) {
  log(LogLevel::error, "some request failed - no idea which one though!");
  log(LogLevel::error, "socket error = %s (%d)", socket_error_string(error).c_str(), error);
}

// The HTTP layer takes no socket from outside, and makes its own inheritable.
void close_on_exec(evhttp_connection* connection) {
  const evutil_socket_t descriptor = bufferevent_getfd(evhttp_connection_get_bufferevent(connection));
  // Without a socket the descriptor is -1.
  if (descriptor >= 0) evutil_make_socket_closeonexec(descriptor);
}

}  // namespace

http_connection::http_connection(event_base* base, http_get get, std::function<void()> on_finished)
    : base_(base), get_(std::move(get)), on_finished_(std::move(on_finished)), body_(evbuffer_new()) {
  const auto report = [](evutil_socket_t, short, void* self) { static_cast<http_connection*>(self)->report(); };
  // With no descriptor, no flags and no time-out added, this event runs only when finish()
  // activates it.
  finished_.reset(event_new(base, -1, 0, report, this));
}

http_connection::~http_connection() = default;

bool http_connection::start(const std::vector<ip::sockaddr_t>& name_servers) {
  // The constructor cannot return a failure, so its two allocations are checked here: finish()
  // needs the event, and on_response() the buffer.
  if (!finished_ || !body_) return false;
  if (const auto address = address_literal(get_.host)) return send_request(*address);

  // Both families are welcome. Naming the socket type keeps the lookup from listing an address
  // once for each type.
  const addrinfo hints{.ai_family = AF_UNSPEC, .ai_socktype = SOCK_STREAM, .ai_protocol = IPPROTO_TCP};
  lookup_ = std::make_unique<dns_request>(base_, name_servers, get_.host, hints,
                                          [this](int, const auto& addresses) { on_resolved(addresses); });
  return true;
}

// Only the first address is tried. start() has already returned true by now, so a failure has to
// reach the owner through finish().
void http_connection::on_resolved(const std::vector<std::string>& addresses) {
  if (addresses.empty()) {
    log_failed_request(EHOSTUNREACH);
    finish();
  } else if (!send_request(addresses.front())) {
    finish();
  }
}

bool http_connection::send_request(const std::string& address) {
  connection_.reset(evhttp_connection_base_new(base_, nullptr, address.c_str(), get_.port));
  if (!connection_) {
    log(LogLevel::error, "evhttp_connection_base_bufferevent_new() failed");
    return false;
  }
  evhttp_connection_set_max_headers_size(connection_.get(), kMaxHeadersSize);
  evhttp_connection_set_max_body_size(connection_.get(), kMaxBodySize);
  limit_unparsed_input();

  request_ = evhttp_request_new(
      [](evhttp_request* response, void* self) { static_cast<http_connection*>(self)->on_response(response); }, this);
  if (request_ == nullptr) {
    log(LogLevel::error, "evhttp_request_new() failed");
    return false;
  }
  evkeyvalq* headers = evhttp_request_get_output_headers(request_);
  evhttp_add_header(headers, "Host", get_.host_header.c_str());
  evhttp_add_header(headers, "Connection", "close");

  // libevent owns the request from this call on and frees it even when the call fails, so there is
  // no cleanup of `request_` here.
  if (evhttp_make_request(connection_.get(), request_, EVHTTP_REQ_GET, get_.target.c_str()) != 0) {
    log(LogLevel::error, "evhttp_make_request() failed");
    return false;
  }
  // Has to follow the request, since the socket is only created when libevent begins to connect.
  close_on_exec(connection_.get());
  return true;
}

// libevent's own limits miss the line that gives a chunk's size: it would buffer and search one that never ends.
void http_connection::limit_unparsed_input() {
  const auto check = [](evbuffer* input, const evbuffer_cb_info* change, void* self) {
    // Runs on each change of the input buffer, but only growth counts. The bound is 65,536 +
    // 1,048,576 = 1,114,112 bytes. It calls finish() instead of freeing the connection, because
    // libevent is still working on this very buffer.
    if (change->n_added > 0 && evbuffer_get_length(input) > kMaxHeadersSize + kMaxBodySize) {
      static_cast<http_connection*>(self)->finish();
    }
  };
  evbuffer_add_cb(bufferevent_get_input(evhttp_connection_get_bufferevent(connection_.get())), check, this);
}

// libevent frees the response after this call, which comes from inside send_request() when there is no route.
void http_connection::on_response(evhttp_request* response) {
  evhttp_request* expected = std::exchange(request_, nullptr);
  // A null response is libevent's sign of a failed request; `status_` then stays kNoResponse.
  if (response == nullptr) {
    log_failed_request(errno);
  } else if (response != expected) {
    log(LogLevel::error, "invalid request, expected %p , got %p", static_cast<void*>(expected),
        static_cast<void*>(response));
  } else {
    const int code = evhttp_request_get_response_code(response);
    log(LogLevel::debug, "http response code: %d", code);
    // Anything lower is no status, and would pass for one of our own results.
    if (code >= kLowestStatus) status_ = code;
    const char* location = evhttp_find_header(evhttp_request_get_input_headers(response), "Location");
    if (location != nullptr) location_ = location;
    // Moves the bytes out of the response, so they outlast it.
    evbuffer_add_buffer(body_.get(), evhttp_request_get_input_buffer(response));
  }
  finish();
}

// Activating an event that is already active adds no second run, so several calls before the loop
// gets to it still make one report.
void http_connection::finish() { event_active(finished_.get(), EV_TIMEOUT, 0); }

void http_connection::report() {
  // Freed first, so that no further input can call finish() once the owner has been told. The
  // callback comes last because it may destroy this object.
  connection_.reset();
  run_guarded("http_connection", on_finished_);
}

}  // namespace sorvan
