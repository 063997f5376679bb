#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "commons/event/tcp_listener.h"
#include "commons/lifetime/lifetime.h"
#include "commons/net/ip_address.h"
#include "commons/time/event_timer.h"

namespace sorvan {

class event_engine;
class packet;
class tcp_client;
class unpacker;

// The owner of a tcp_client. Each of these may close, reconnect or destroy the client.
class tcp_client_listener {
 public:
  // False when the attempt failed, or when the time-out dropped the connection or the attempt.
  virtual void on_connect(tcp_client& client, bool connected) = 0;
  // `in` stands behind the total length, and is valid until this returns.
  virtual void on_packet(tcp_client& client, unpacker& in, uint16_t server_type, uint16_t uri) = 0;
  virtual void on_keep_alive(tcp_client& client) = 0;
  // An established connection broke, and is gone.
  virtual void on_error(tcp_client& client) = 0;

 protected:
  ~tcp_client_listener() = default;
};

// One connection to one server, which carries packets back to back.
class tcp_client final : public connect_listener, public tcp_listener {
 public:
  // With `timeout_enabled`, ten seconds without a packet drop the connection and start a new one, until close().
  tcp_client(event_engine& engine, const ip::sockaddr_t& server, tcp_client_listener& listener, bool timeout_enabled);
  ~tcp_client() override;

  tcp_client(const tcp_client&) = delete;
  tcp_client& operator=(const tcp_client&) = delete;

  // False when no attempt could start; the listener may then have heard on_connect(false) already.
  bool connect();
  // The listener hears nothing more until the next connect().
  void close();
  // Forgets a connection that somebody else frees.
  void reset();

  bool is_closed() const { return connection_ == nullptr; }
  bool is_connected() const { return status_ == Status::connected; }

  // 0, or -kErrNetworkDown: also before the connection stands, and for a packet that is too long for the format.
  int send_buffer(std::string_view bytes);
  int send_message(const packet& message);

  std::string server_text() const { return ip::to_string(server_); }
  std::string server_address() const { return ip::address_to_string(server_); }
  uint16_t server_port() const { return server_.port(); }

 private:
  enum class Status { idle, connecting, connected };

  void on_connect_event(bufferevent* connection, short events) override;
  void on_read(bufferevent* connection) override;
  void on_event(bufferevent* connection, short events) override;

  bool read_frame();
  void on_frame(std::string_view frame);
  void on_timer();
  void keep_alive_tick(uint32_t now);
  void on_timeout(uint32_t now);
  void drop_connection();
  int count_send(int queued);

  event_engine& engine_;
  const ip::sockaddr_t server_;
  tcp_client_listener& listener_;
  const bool timeout_enabled_;
  std::unique_ptr<event_timer> timer_;
  bufferevent* connection_ = nullptr;
  Status status_ = Status::idle;
  bool stopped_ = true;
  bool stop_logged_ = false;  // so that a client left closed for hours does not fill the size-limited log
  // In seconds of the tick.
  uint32_t last_activity_ = 0;
  uint32_t last_keep_alive_ = 0;
  lifetime lifetime_;
};

}  // namespace sorvan
