#include "tests/fuzz/tcp_server.h"

#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <system_error>

namespace sorvan::test::fuzz {
namespace {

constexpr int kSocketFlags = SOCK_NONBLOCK | SOCK_CLOEXEC;

// Discards what has arrived, which would otherwise turn a hang-up into a reset.
bool isStillThere(const file_descriptor& client) {
  char discarded[4096];
  ssize_t size = 0;
  do size = recv(client.get(), discarded, sizeof discarded, 0);
  while (size > 0);
  return size < 0 && errno == EAGAIN;
}

}  // namespace

TcpServer::TcpServer(const ip::sockaddr_t& address)
    : listener_(socket(address.family(), SOCK_STREAM | kSocketFlags, 0)) {
  const int on = 1;
  setsockopt(listener_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  setsockopt(listener_.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (bind(listener_.get(), &address.any, address.length()) != 0 || listen(listener_.get(), SOMAXCONN) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot listen on " + ip::to_string(address));
  }
}

void TcpServer::write(std::string_view bytes) {
  if (findClient()) send(client_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void TcpServer::hangUp() {
  if (findClient()) client_ = file_descriptor();
}

bool TcpServer::findClient() {
  while (!client_ || !isStillThere(client_)) {
    client_ = file_descriptor(accept4(listener_.get(), nullptr, nullptr, kSocketFlags));
    if (!client_) return false;
  }
  return true;
}

}  // namespace sorvan::test::fuzz
