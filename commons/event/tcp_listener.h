// What the event engine reports about TCP connections. Events are libevent's BEV_EVENT_ flags.
#pragma once

#include <memory>

struct bufferevent;
struct evconnlistener;
struct sockaddr;

namespace sorvan {

// After such events the engine frees the connection: its listener forgets it, and must not close it.
bool ends_connection(short events);

// Hears how an outgoing attempt went.
class connect_listener {
 public:
  virtual ~connect_listener() = default;
  virtual void on_connect_event(bufferevent* connection, short events) = 0;
};

// Hears of an established connection.
class tcp_listener {
 public:
  virtual ~tcp_listener() = default;
  virtual void on_read(bufferevent* connection) = 0;
  virtual void on_write(bufferevent* /*connection*/) {}
  virtual void on_event(bufferevent* connection, short events) = 0;
};

// Takes over each socket that a listening socket accepts.
class tcp_acceptor {
 public:
  virtual ~tcp_acceptor() = default;
  virtual void on_accept(evconnlistener* listener, int descriptor, sockaddr* peer, int peer_length) = 0;
};

struct listening_socket_closer {
  void operator()(evconnlistener* listener) const;
};
using listening_socket = std::unique_ptr<evconnlistener, listening_socket_closer>;

}  // namespace sorvan
