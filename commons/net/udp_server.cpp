#include "commons/net/udp_server.h"

#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <utility>

#include "commons/event/event_engine.h"
#include "commons/log/log.h"
#include "commons/packet/packet.h"
#include "commons/platform/socket_error.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

constexpr size_t kMtu = 1500;

int set_buffer_size(int descriptor, int option, const char* direction, int bytes) {
  if (setsockopt(descriptor, SOL_SOCKET, option, &bytes, sizeof bytes) == 0) return 0;
  const int error = errno;
  log(LogLevel::error, "set_socket_buffer_size error: setsockopt %s buffer to %d, err=%d '%s'", direction, bytes, error,
      socket_error_string(error).c_str());
  return error == ENOBUFS ? -udp_server::kErrNoBufferSpace : -error;
}

}  // namespace

udp_server::udp_server(event_engine& engine, error_handler on_error)
    : engine_(engine), on_error_(std::move(on_error)) {}

bool udp_server::open(packet_handler on_packet, int family, std::string address, uint16_t port, int attempts) {
  auto socket = engine_.create_udp_socket([this](int readable) { receive(readable); }, family, address, port, attempts);
  if (!socket->is_bound()) return false;
  socket_ = std::move(socket);
  local_port_ = port;
  on_packet_ = decltype(on_packet_)(std::move(on_packet));
  return true;
}

void udp_server::close() {
  socket_.reset();
  local_port_ = 0;
}

int udp_server::send_buffer(const ip::sockaddr_t& destination, std::string_view bytes) {
  if (send_datagram(descriptor(), destination, bytes) < 0) return -kErrNetworkDown;
  engine_.traffic.count_sent(bytes.size() + kUdpOverhead);
  return 0;
}

int udp_server::send_message(const ip::sockaddr_t& destination, const packet& message) {
  uint16_t length = 0;
  return send_message_sized(destination, message, length);
}

int udp_server::send_message_sized(const ip::sockaddr_t& destination, const packet& message, uint16_t& length) {
  packer out;
  const bool packed = message.pack(out);
  length = out.length();
  return packed ? send_buffer(destination, out.bytes()) : -kErrNetworkDown;
}

int udp_server::set_socket_buffer_size(int bytes) {
  const int result = set_buffer_size(descriptor(), SO_RCVBUF, "rx", bytes);
  return result != 0 ? result : set_buffer_size(descriptor(), SO_SNDBUF, "tx", bytes);
}

void udp_server::receive(int descriptor) {
  // On the stack, where the bytes outlive a server that its handler destroys. MSG_TRUNC tells a longer datagram's size.
  std::array<char, kMtu> buffer;
  ip::sockaddr_t from;
  socklen_t from_length = sizeof from;
  const ssize_t received = recvfrom(descriptor, buffer.data(), buffer.size(), MSG_TRUNC, &from.any, &from_length);
  if (received < 0) return on_receive_error(errno);

  const auto size = static_cast<size_t>(received);
  engine_.traffic.count_received(size + kUdpOverhead);
  if (size < wire::kHeaderSize) {
    log(LogLevel::warning, "udp server received %zu bytes, too short", size);
  } else if (size > kMtu) {
    log(LogLevel::warning, "udp_server receive %zu packet > MTU, dismiss", size);
  } else {
    on_datagram(from, {buffer.data(), size});
  }
}

void udp_server::on_receive_error(int error) {
  if (error == EAGAIN || error == EINTR) return;
  log(LogLevel::warning, "failed to receive data on udp %p, err=%d '%s'. socket closed", static_cast<void*>(this),
      error, socket_error_string(error).c_str());
  if (on_error_) {
    on_error_(*this, error);
  } else {
    close();
  }
}

void udp_server::on_datagram(const ip::sockaddr_t& from, std::string_view datagram) {
  unpacker in(datagram);
  const uint16_t declared_length = in.pop_uint16();
  if (declared_length > datagram.size()) {
    log(LogLevel::warning, "on_datagram damaged packet from %s, packet length %u exceeded data length %zu!",
        ip::to_string(from).c_str(), declared_length, datagram.size());
    return;
  }
  const uint16_t server_type = in.pop_uint16();
  const uint16_t uri = in.pop_uint16();
  in.seek(wire::kLengthSize);
  on_packet_(*this, from, in, server_type, uri);
}

}  // namespace sorvan
