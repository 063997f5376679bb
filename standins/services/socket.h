// The servers' own sockets, which bind one address where the library's bind them all. Whatever the system refuses to
// set up is thrown as a std::system_error.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "commons/event/event_engine.h"
#include "commons/net/ip_address.h"

namespace sorvan::standin {

class WatchedSocket;

class DatagramSocket {
 public:
  // Must not destroy the socket.
  using Receiver = std::function<void(const ip::sockaddr_t& from, std::string_view bytes)>;

  // Port 0 takes any that is free.
  DatagramSocket(event_engine& loop, const ip::sockaddr_t& address, Receiver receiver);
  ~DatagramSocket();

  ip::sockaddr_t address() const;
  void send(const ip::sockaddr_t& to, std::string_view bytes) const;

 private:
  void read();

  Receiver receiver_;
  std::unique_ptr<WatchedSocket> socket_;
};

// Accepts TCP connections and cuts what they carry into packets.
class StreamListener {
 public:
  using Receiver = DatagramSocket::Receiver;

  StreamListener(event_engine& loop, const ip::sockaddr_t& address, Receiver receiver);
  ~StreamListener();

  // Does nothing when `to` has hung up.
  void send(const ip::sockaddr_t& to, std::string_view bytes) const;

 private:
  struct Connection {
    ip::sockaddr_t peer;
    std::unique_ptr<WatchedSocket> socket;
    std::string unread;
  };

  void accept();
  void read(int descriptor);
  bool deliverPackets(Connection& connection);

  event_engine& loop_;
  Receiver receiver_;
  std::unique_ptr<WatchedSocket> socket_;
  std::map<int, Connection> connections_;
};

}  // namespace sorvan::standin
