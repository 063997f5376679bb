#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "commons/event/tcp_listener.h"
#include "commons/event/udp_socket.h"
#include "commons/time/event_timer.h"

struct event_base;

namespace sorvan {

class packet;

// What the transports of one loop have carried, estimated headers included. The figures wrap.
struct traffic_counters {
  uint32_t tx_bytes = 0;
  uint32_t rx_bytes = 0;
  uint32_t tx_packets = 0;
  uint32_t rx_packets = 0;
  uint16_t last_rx_size = 0;

  void count_sent(size_t bytes) {
    tx_bytes += static_cast<uint32_t>(bytes);
    ++tx_packets;
  }

  void count_received(size_t bytes) {
    rx_bytes += static_cast<uint32_t>(bytes);
    ++rx_packets;
    last_rx_size = static_cast<uint16_t>(bytes);
  }
};

// The event loop. Timers, sockets and queues are its events, and their callbacks run on its thread, one at a time.
// All of them must be gone before it is.
class event_engine {
 public:
  // `thread_safe` lets other threads use the loop's TCP connections.
  explicit event_engine(bool thread_safe = false);
  ~event_engine();

  event_engine(const event_engine&) = delete;
  event_engine& operator=(const event_engine&) = delete;

  // False when the system had no room for a loop; nothing else may be called then.
  bool is_valid() const { return base_ != nullptr; }
  event_base* base() const { return base_; }

  // Before any event exists. Lower numbers run first, and an event starts out with the middle one.
  void set_priorities(int count);

  // Returns when the loop is broken or stopped, or has no events left.
  void run();
  // Returns as soon as there is nothing to do without waiting.
  void run_ready();
  void stop(uint64_t delay_ms);
  void break_loop();

  // A repeating timer runs from now on; any other waits for event_timer::start().
  std::unique_ptr<event_timer> create_timer(std::function<void()> on_expiry, uint64_t interval_ms, bool repeat = true);

  // Tries `attempts` ports from `port` on, where 0 lets the system choose, and reports the bound address and port.
  // When the socket is not bound, errno tells why.
  std::unique_ptr<udp_socket> create_udp_socket(udp_socket::readable_handler on_readable, int family,
                                                std::string& address, uint16_t& port, int attempts);

  // A connection lives until close(), or until its listener has heard events for which ends_connection() holds.
  // Null when the attempt cannot start; if it got as far as having a socket, the listener has heard the error by then.
  bufferevent* connect(const ip::sockaddr_t& server, connect_listener& listener);
  bufferevent* connect(const std::string& address, uint16_t port, connect_listener& listener);

  // Starts reading and writing. 0, or a negative error. An accepted socket becomes a connection.
  int attach(bufferevent* connection, tcp_listener& listener);
  int attach(int descriptor, tcp_listener& listener);

  // Null when the address cannot be bound.
  listening_socket listen(uint16_t port, tcp_acceptor& acceptor, const std::string& address);

  // The number of bytes queued, or -kErrNetworkDown.
  int send(bufferevent* connection, const void* data, size_t length);
  int send(bufferevent* connection, const packet& message);
  int send_view(bufferevent* connection, std::string_view bytes);

  // Drops what is still queued. Does nothing with null.
  void close(bufferevent* connection);

  traffic_counters traffic;

 private:
  // Takes the socket over, also when it fails and returns null.
  bufferevent* adopt(int descriptor);

  event_base* base_;
  int bufferevent_options_;
};

}  // namespace sorvan
