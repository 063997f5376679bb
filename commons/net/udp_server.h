#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "commons/event/udp_socket.h"
#include "commons/lifetime/callback.h"
#include "commons/net/ip_address.h"

namespace sorvan {

class event_engine;
class packet;
class unpacker;

// What the IPv4 and UDP headers add to a datagram, as the traffic figures count it.
inline constexpr size_t kUdpOverhead = 28;

// A UDP endpoint on the event loop, one packet to a datagram. Its handlers may close, reopen or destroy it.
class udp_server {
 public:
  // `in` stands behind the total length. It and `from` are valid until the handler returns, whatever the handler does.
  using packet_handler = std::function<void(udp_server& server, const ip::sockaddr_t& from, unpacker& in,
                                            uint16_t server_type, uint16_t uri)>;
  using error_handler = std::function<void(udp_server& server, int error)>;

  // The negated result of set_socket_buffer_size() when a smaller size may do.
  static constexpr int kErrNoBufferSpace = 119;

  // Without `on_error`, a receive error closes the socket.
  explicit udp_server(event_engine& engine, error_handler on_error = {});

  udp_server(const udp_server&) = delete;
  udp_server& operator=(const udp_server&) = delete;

  // Binds the wildcard address of `family`, whatever `address` holds, on the first free one of `attempts` ports from
  // `port` on; 0 lets the system choose. When this fails, errno tells why.
  bool open(packet_handler on_packet, int family, std::string address = {}, uint16_t port = 0, int attempts = 1);
  void close();

  bool is_open() const { return socket_ != nullptr; }
  // 0 while closed.
  uint16_t local_port() const { return local_port_; }

  // 0, or -kErrNetworkDown: also while closed, and for a packet that is too long for the format.
  int send_buffer(const ip::sockaddr_t& destination, std::string_view bytes);
  int send_message(const ip::sockaddr_t& destination, const packet& message);
  // Tells the packed length too, whether or not the send succeeds.
  int send_message_sized(const ip::sockaddr_t& destination, const packet& message, uint16_t& length);

  // For receiving, then for sending. 0, -kErrNoBufferSpace, or another negated errno value.
  int set_socket_buffer_size(int bytes);

 private:
  int descriptor() const { return socket_ ? socket_->descriptor() : kNoSocket; }

  void receive(int descriptor);
  void on_receive_error(int error);
  void on_datagram(const ip::sockaddr_t& from, std::string_view datagram);

  event_engine& engine_;
  callback<void(udp_server&, const ip::sockaddr_t&, unpacker&, uint16_t, uint16_t)> on_packet_;
  callback<void(udp_server&, int)> on_error_;
  std::unique_ptr<udp_socket> socket_;
  uint16_t local_port_ = 0;
};

}  // namespace sorvan
