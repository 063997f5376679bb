/*
 * Gives the socket tests a small packet, counts of the process's descriptors and a hand-driven TCP
 * peer. The peer listens on a port the kernel picks; the event loop queues incoming descriptors,
 * and accept() makes the oldest one the current connection. Sending and receiving then work on
 * that connection while runUntil turns the loop, so the code under test can make progress in the
 * same thread. Call accept() before send() or receiveThrough(), for until then there is no
 * connection.
 */
#pragma once

#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include <event2/listener.h>
#include <gtest/gtest.h>

#include "commons/net/ip_address.h"
#include "commons/packet/packet.h"
#include "tests/support/manual_time.h"

namespace sorvan::test {

// A note takes 8 bytes plus its text: a six-byte packet header, a two-byte text length and the
// characters. "hello" therefore makes 13 bytes, a size the traffic tests rely on.
struct PNote : packet_of<PNote, Service::relay, 17> {
  std::string text;

  PNote() = default;
  explicit PNote(std::string note) : text(std::move(note)) {}
  static auto fields(auto& self) { return std::tie(self.text); }
};

// value() throws when the text is too long to be packed, so use this for notes that fit.
inline std::string noteBytes(std::string text) { return pack_to_string(PNote(std::move(text))).value(); }

inline std::string readNote(unpacker& in) {
  PNote note;
  note.unmarshall(in);
  return note.text;
}

// Descriptors from 256 up are not looked at, so the counts hold as long as the process stays below
// that.
inline constexpr int kDescriptorsToSearch = 256;

// F_GETFD yields -1 for a closed descriptor, 0 for an open one that a child inherits, and
// FD_CLOEXEC for one closed on exec; the two callers tell these apart.
inline int countDescriptors(bool (*matches)(int flags)) {
  int count = 0;
  for (int descriptor = 0; descriptor < kDescriptorsToSearch; ++descriptor) {
    if (matches(fcntl(descriptor, F_GETFD))) ++count;
  }
  return count;
}

inline int countOpenDescriptors() {
  return countDescriptors([](int flags) { return flags >= 0; });
}

// Those that a child of this process would get.
inline int countInheritableDescriptors() {
  return countDescriptors([](int flags) { return flags == 0; });
}

// The kernel refuses a connection to it on the spot, without sending anything.
inline constexpr const char* kUnroutableAddress = "224.0.0.1";

// The far end of TCP connections, one at a time, which the test plays by hand.
class TcpPeer : tcp_acceptor {
 public:
  // Port 0 lets the kernel choose a free port, which getsockname reads back. That happens in the
  // body because address_ is initialized after listener_ and would otherwise be overwritten.
  explicit TcpPeer(event_engine& loop, const std::string& address = "127.0.0.1")
      : listener_(loop.listen(0, *this, address)) {
    socklen_t length = sizeof address_;
    if (listener_) getsockname(evconnlistener_get_fd(listener_.get()), &address_.any, &length);
  }

  // Callers that no test has accepted are still owned here and must be closed too.
  ~TcpPeer() override {
    hangUp();
    for (const int descriptor : waiting_) close(descriptor);
  }

  const ip::sockaddr_t& address() const { return address_; }
  bool isListening() const { return listener_ != nullptr; }
  // The address stays readable afterwards, so a client can still be sent to a port that now
  // refuses it.
  void stopListening() { listener_.reset(); }
  bool hasCaller() const { return !waiting_.empty(); }

  void accept() {
    // Dropping the previous connection first keeps its descriptor from leaking when connection_ is
    // overwritten.
    hangUp();
    ASSERT_TRUE(runUntil([&] { return hasCaller(); }));
    connection_ = waiting_.front();
    waiting_.pop_front();
    // Without this the kernel may hold back small pieces and join them, and tests that cut a
    // stream on purpose would lose their cuts.
    const int on = 1;
    setsockopt(connection_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }

  // Until all is sent, or the other side has gone.
  void send(std::string_view bytes) {
    ASSERT_TRUE(runUntil([&] {
      // A partial write shortens `bytes`, so the next turn goes on behind it. EAGAIN means a full
      // buffer and is tried again, and MSG_NOSIGNAL turns a vanished peer into an error instead of
      // a SIGPIPE.
      const ssize_t sent = ::send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent < 0) return errno != EAGAIN;
      bytes.remove_prefix(sent);
      return bytes.empty();
    }));
    settle();
  }

  // All that arrives until it ends in `ending`.
  std::string receiveThrough(std::string_view ending) {
    std::string received;
    EXPECT_TRUE(runUntil([&] {
      std::array<char, 4096> piece;
      const ssize_t size = recv(connection_, piece.data(), piece.size(), 0);
      // No data yet and a closed connection look the same here: nothing is added and the wait goes
      // on.
      if (size > 0) received.append(piece.data(), size);
      return received.ends_with(ending);
    }));
    return received;
  }

  void hangUp() {
    // The member becomes -1 before the close, so a later hangUp() or the destructor does not close
    // a reused descriptor.
    if (connection_ >= 0) close(std::exchange(connection_, -1));
  }

  void resetConnection() {
    // With a linger time of zero, close() discards unsent data and sends a reset instead of an
    // orderly end.
    const linger abortive{.l_onoff = 1, .l_linger = 0};
    setsockopt(connection_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    hangUp();
  }

 private:
  void on_accept(evconnlistener*, int descriptor, sockaddr*, int) override { waiting_.push_back(descriptor); }

  listening_socket listener_;
  ip::sockaddr_t address_;
  std::deque<int> waiting_;
  int connection_ = -1;
};

}  // namespace sorvan::test
