// The event engine's TCP operations.

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <event2/bufferevent.h>
#include <event2/listener.h>

#include "commons/event/event_engine.h"
#include "commons/log/log.h"
#include "commons/net/ip_address.h"
#include "commons/packet/packet.h"
#include "commons/platform/socket_error.h"
#include "commons/queue/run_guarded.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

constexpr int kDefaultBacklog = -1;

void report_connect_event(bufferevent* connection, short events, void* listener) {
  run_guarded("connect_listener",
              [&] { static_cast<connect_listener*>(listener)->on_connect_event(connection, events); });
  if (ends_connection(events)) bufferevent_free(connection);
}

void report_read(bufferevent* connection, void* listener) {
  run_guarded("tcp_listener", [&] { static_cast<tcp_listener*>(listener)->on_read(connection); });
}

void report_write(bufferevent* connection, void* listener) {
  run_guarded("tcp_listener", [&] { static_cast<tcp_listener*>(listener)->on_write(connection); });
}

void report_event(bufferevent* connection, short events, void* listener) {
  run_guarded("tcp_listener", [&] { static_cast<tcp_listener*>(listener)->on_event(connection, events); });
  if (ends_connection(events)) bufferevent_free(connection);
}

void report_accept(evconnlistener* listener, evutil_socket_t descriptor, sockaddr* peer, int length, void* acceptor) {
  run_guarded("tcp_acceptor",
              [&] { static_cast<tcp_acceptor*>(acceptor)->on_accept(listener, descriptor, peer, length); });
}

// Without this, libevent would tell the host's stderr.
void log_accept_error(evconnlistener*, void*) {
  const int error = errno;
  log(LogLevel::warning, "accept failed, err=%d '%s'", error, socket_error_string(error).c_str());
}

}  // namespace

bool ends_connection(short events) { return (events & (BEV_EVENT_EOF | BEV_EVENT_ERROR)) != 0; }

void listening_socket_closer::operator()(evconnlistener* listener) const { evconnlistener_free(listener); }

bufferevent* event_engine::connect(const ip::sockaddr_t& server, connect_listener& listener) {
  // A socket of libevent's making would be inherited by the host's children.
  bufferevent* connection = adopt(socket(server.family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
  if (connection == nullptr) return nullptr;

  bufferevent_setcb(connection, nullptr, nullptr, report_connect_event, &listener);
  if (bufferevent_socket_connect(connection, &server.any, static_cast<int>(server.length())) == 0) return connection;
  report_connect_event(connection, BEV_EVENT_ERROR, &listener);
  return nullptr;
}

bufferevent* event_engine::connect(const std::string& address, uint16_t port, connect_listener& listener) {
  return connect(ip::to_address(address, port), listener);
}

int event_engine::attach(bufferevent* connection, tcp_listener& listener) {
  bufferevent_setcb(connection, report_read, report_write, report_event, &listener);
  return bufferevent_enable(connection, EV_READ | EV_WRITE);
}

int event_engine::attach(int descriptor, tcp_listener& listener) {
  bufferevent* connection = adopt(descriptor);
  return connection != nullptr ? attach(connection, listener) : -kErrFailed;
}

listening_socket event_engine::listen(uint16_t port, tcp_acceptor& acceptor, const std::string& address) {
  constexpr unsigned kOptions = LEV_OPT_CLOSE_ON_FREE | LEV_OPT_REUSEABLE | LEV_OPT_CLOSE_ON_EXEC;
  const ip::sockaddr_t local = ip::to_address(address, port);
  listening_socket listener(evconnlistener_new_bind(base_, report_accept, &acceptor, kOptions, kDefaultBacklog,
                                                    &local.any, static_cast<int>(local.length())));
  if (listener) evconnlistener_set_error_cb(listener.get(), log_accept_error);
  return listener;
}

int event_engine::send(bufferevent* connection, const void* data, size_t length) {
  return bufferevent_write(connection, data, length) == 0 ? static_cast<int>(length) : -kErrNetworkDown;
}

int event_engine::send(bufferevent* connection, const packet& message) {
  packer out;
  return message.pack(out) ? send_view(connection, out.bytes()) : -kErrNetworkDown;
}

int event_engine::send_view(bufferevent* connection, std::string_view bytes) {
  return send(connection, bytes.data(), bytes.size());
}

void event_engine::close(bufferevent* connection) {
  if (connection != nullptr) bufferevent_free(connection);
}

bufferevent* event_engine::adopt(int descriptor) {
  if (descriptor < 0) return nullptr;
  bufferevent* connection = bufferevent_socket_new(base_, descriptor, bufferevent_options_);
  if (connection == nullptr) ::close(descriptor);
  return connection;
}

}  // namespace sorvan
