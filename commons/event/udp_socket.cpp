#include "commons/event/udp_socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <event2/event.h>

#include "commons/lifetime/c_handle.h"
#include "commons/lifetime/callback.h"
#include "commons/log/log.h"
#include "commons/net/ip_address.h"
#include "commons/platform/socket_error.h"
#include "commons/queue/run_guarded.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

using readable_callback = callback<void(int)>;

void udp_event_callback(evutil_socket_t descriptor, short events, void* on_readable) {
  if (events != EV_READ) {
    log(LogLevel::warning, "udp_event_callback, unexpected event %x", events);
    return;
  }
  run_guarded("udp_socket", [&] { (*static_cast<const readable_callback*>(on_readable))(descriptor); });
}

ip::sockaddr_t wildcard(int family, uint16_t port) {
  switch (family) {
    case AF_INET: return ip::to_address_v4("0.0.0.0", port);
    case AF_INET6: return ip::to_address_v6("::", port);
    default: return {};
  }
}

// The bound socket; or kNoSocket, with the first error in errno.
int bind_socket(int family, uint16_t& port, int attempts) {
  int first_error = 0;
  const int descriptor = socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
  if (descriptor == kNoSocket) {
    first_error = errno;
    log(LogLevel::error, "create socket failed, err=%d '%s'", first_error, socket_error_string(first_error).c_str());
  }

  for (; attempts > 0; --attempts, ++port) {
    const ip::sockaddr_t local = wildcard(family, port);
    if (bind(descriptor, &local.any, local.length()) == 0) return descriptor;
    const int error = errno;
    log(LogLevel::warning, "try %u to bind on port %u failed, err=%d '%s'", attempts, port, error,
        socket_error_string(error).c_str());
    if (first_error == 0) first_error = error;
  }

  if (descriptor != kNoSocket) close(descriptor);
  errno = first_error;
  return kNoSocket;
}

}  // namespace

// On the heap, so that the event's argument survives a move.
struct udp_socket::state {
  readable_callback on_readable;
  c_handle<event, close_socket_event> readable;
};

udp_socket::udp_socket(event_base* base, readable_handler on_readable, int family, std::string& address, uint16_t& port,
                       int attempts) {
  const int descriptor = bind_socket(family, port, attempts);
  if (descriptor == kNoSocket) return;

  ip::sockaddr_t local;
  socklen_t length = sizeof local;
  getsockname(descriptor, &local.any, &length);
  address = ip::address_to_string(local);
  port = local.port();

  auto bound = std::make_unique<state>();
  bound->on_readable = readable_callback(std::move(on_readable));
  bound->readable.reset(event_new(base, descriptor, EV_READ | EV_PERSIST, udp_event_callback, &bound->on_readable));
  if (!bound->readable) {
    close(descriptor);
  } else if (event_add(bound->readable.get(), nullptr) == 0) {
    state_ = std::move(bound);
  }
}

udp_socket::~udp_socket() = default;
udp_socket::udp_socket(udp_socket&& other) noexcept = default;
udp_socket& udp_socket::operator=(udp_socket&& other) noexcept = default;

int udp_socket::descriptor() const { return state_ ? event_get_fd(state_->readable.get()) : kNoSocket; }

void close_socket_event(event* socket_event) {
  if (socket_event == nullptr) return;
  const int descriptor = event_get_fd(socket_event);
  event_free(socket_event);
  close(descriptor);
}

int send_datagram(int descriptor, const ip::sockaddr_t& destination, std::string_view bytes) {
  const ssize_t sent = sendto(descriptor, bytes.data(), bytes.size(), 0, &destination.any, destination.length());
  if (sent > 0) return static_cast<int>(sent);
  if (const int error = errno; is_log_enabled(LogLevel::debug)) {
    log(LogLevel::debug, "send datagram failed %d on socket %u to %s", error, descriptor,
        ip::to_string(destination).c_str());
  }
  return -kErrNetworkDown;
}

}  // namespace sorvan
