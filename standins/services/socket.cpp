#include "standins/services/socket.h"

#include <netinet/tcp.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <utility>

#include <event2/event.h>

#include "commons/lifetime/c_handle.h"
#include "commons/lifetime/callback.h"
#include "commons/packet/unpacker.h"
#include "commons/platform/file_descriptor.h"

namespace sorvan::standin {

// Owns a descriptor, and calls back whenever it can be read. The callback may destroy it.
class WatchedSocket {
 public:
  WatchedSocket(event_engine& loop, int descriptor, std::function<void()> onReadable)
      : descriptor_(descriptor),
        onReadable_(std::move(onReadable)),
        event_(event_new(loop.base(), descriptor, EV_READ | EV_PERSIST, notify, this)) {
    event_add(event_.get(), nullptr);
  }

  WatchedSocket(const WatchedSocket&) = delete;
  WatchedSocket& operator=(const WatchedSocket&) = delete;

  int descriptor() const { return descriptor_.get(); }

 private:
  static void notify(int /*descriptor*/, short /*what*/, void* self) {
    static_cast<WatchedSocket*>(self)->onReadable_();
  }

  file_descriptor descriptor_;
  callback<void()> onReadable_;
  c_handle<event, event_free> event_;
};

namespace {

constexpr int kSocketFlags = SOCK_NONBLOCK | SOCK_CLOEXEC;
constexpr int kReceiveBufferBytes = 8 << 20;  // the system grants what it allows of this
constexpr int kDatagramsPerTurn = 64;

using ReadBuffer = std::array<char, wire::kMaxCount>;

void setOption(int descriptor, int level, int option, int value) {
  setsockopt(descriptor, level, option, &value, sizeof value);
}

int openBound(int type, const ip::sockaddr_t& address) {
  const int descriptor = socket(address.family(), type | kSocketFlags, 0);
  const bool isStream = type == SOCK_STREAM;
  if (descriptor >= 0) {
    // The connections of the address's last owner may still linger.
    if (isStream) setOption(descriptor, SOL_SOCKET, SO_REUSEADDR, 1);
    if (!isStream) setOption(descriptor, SOL_SOCKET, SO_RCVBUF, kReceiveBufferBytes);
    if (bind(descriptor, &address.any, address.length()) == 0 && (!isStream || listen(descriptor, SOMAXCONN) == 0)) {
      return descriptor;
    }
  }
  const int error = errno;
  if (descriptor >= 0) close(descriptor);
  throw std::system_error(error, std::generic_category(), "cannot listen on " + ip::to_string(address));
}

}  // namespace

DatagramSocket::DatagramSocket(event_engine& loop, const ip::sockaddr_t& address, Receiver receiver)
    : receiver_(std::move(receiver)),
      socket_(std::make_unique<WatchedSocket>(loop, openBound(SOCK_DGRAM, address), [this] { read(); })) {}

DatagramSocket::~DatagramSocket() = default;

ip::sockaddr_t DatagramSocket::address() const {
  ip::sockaddr_t bound;
  socklen_t length = sizeof bound;
  getsockname(socket_->descriptor(), &bound.any, &length);
  return bound;
}

void DatagramSocket::send(const ip::sockaddr_t& to, std::string_view bytes) const {
  sendto(socket_->descriptor(), bytes.data(), bytes.size(), 0, &to.any, to.length());
}

void DatagramSocket::read() {
  ReadBuffer buffer;
  for (int count = 0; count < kDatagramsPerTurn; ++count) {
    ip::sockaddr_t from;
    socklen_t length = sizeof from;
    const ssize_t size = recvfrom(socket_->descriptor(), buffer.data(), buffer.size(), 0, &from.any, &length);
    if (size < 0) return;
    receiver_(from, std::string_view(buffer.data(), size));
  }
}

StreamListener::StreamListener(event_engine& loop, const ip::sockaddr_t& address, Receiver receiver)
    : loop_(loop),
      receiver_(std::move(receiver)),
      socket_(std::make_unique<WatchedSocket>(loop, openBound(SOCK_STREAM, address), [this] { accept(); })) {}

StreamListener::~StreamListener() = default;

// An answer is far smaller than the socket's buffer, so it is written whole.
void StreamListener::send(const ip::sockaddr_t& to, std::string_view bytes) const {
  for (const auto& [descriptor, connection] : connections_) {
    if (connection.peer == to) ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }
}

void StreamListener::accept() {
  ip::sockaddr_t peer;
  socklen_t length = sizeof peer;
  const int descriptor = accept4(socket_->descriptor(), &peer.any, &length, kSocketFlags);
  if (descriptor < 0) return;
  setOption(descriptor, IPPROTO_TCP, TCP_NODELAY, 1);
  connections_[descriptor] = {
      peer, std::make_unique<WatchedSocket>(loop_, descriptor, [this, descriptor] { read(descriptor); })};
}

void StreamListener::read(int descriptor) {
  ReadBuffer buffer;
  const ssize_t size = recv(descriptor, buffer.data(), buffer.size(), 0);
  if (size < 0 && errno == EAGAIN) return;
  Connection& connection = connections_.at(descriptor);
  if (size > 0) connection.unread.append(buffer.data(), size);
  if (size <= 0 || !deliverPackets(connection)) connections_.erase(descriptor);
}

// False when the bytes are no packets.
bool StreamListener::deliverPackets(Connection& connection) {
  std::string& unread = connection.unread;
  while (unread.size() >= wire::kLengthSize) {
    const size_t length = unpacker(unread).pop_uint16();
    if (length < wire::kHeaderSize) return false;
    if (length > unread.size()) break;
    receiver_(connection.peer, std::string_view(unread).substr(0, length));
    unread.erase(0, length);
  }
  return true;
}

}  // namespace sorvan::standin
