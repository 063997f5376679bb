#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct event;
struct event_base;

namespace sorvan {

namespace ip {
union sockaddr_t;
}

inline constexpr int kNoSocket = -1;

// A non-blocking UDP socket on the wildcard address. Made by event_engine::create_udp_socket().
class udp_socket {
 public:
  // Called whenever a datagram waits. It may destroy the socket.
  using readable_handler = std::function<void(int descriptor)>;

  udp_socket(event_base* base, readable_handler on_readable, int family, std::string& address, uint16_t& port,
             int attempts);
  ~udp_socket();

  udp_socket(udp_socket&& other) noexcept;
  udp_socket& operator=(udp_socket&& other) noexcept;

  bool is_bound() const { return state_ != nullptr; }
  // kNoSocket unless bound.
  int descriptor() const;

 private:
  struct state;
  std::unique_ptr<state> state_;
};

// Frees the event and closes its socket.
void close_socket_event(event* socket_event);

// The number of bytes sent, or -kErrNetworkDown.
int send_datagram(int descriptor, const ip::sockaddr_t& destination, std::string_view bytes);

}  // namespace sorvan
