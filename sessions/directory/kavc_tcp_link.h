#pragma once

#include <functional>
#include <memory>

#include "commons/net/tcp_client.h"

namespace sorvan {

class event_dispatcher;

// The directory client's one TCP connection, for networks that drop UDP. Most of the time there is none.
class KavcTcpLink final : private tcp_client_listener {
 public:
  using StateHandler = std::function<void(bool connected)>;

  // What arrives goes to `answers`, whose handlers may drop the connection or destroy the link.
  KavcTcpLink(event_engine& engine, const event_dispatcher& answers, StateHandler onState);
  virtual ~KavcTcpLink() = default;

  // Does nothing while a connection stands or is being made, to whichever server.
  void ensureConnection(const ip::sockaddr_t& server);
  // Ends the connection and its attempts to come back.
  void close();
  // As close(), and frees it.
  void drop() { client_.reset(); }

  // 0, -kErrNotReady without a connection, or -kErrNetworkDown.
  int send(const packet& message);

  // Of the latest connection.
  const ip::sockaddr_t& server() const { return server_; }
  // Tells connections apart in the log.
  const void* identity() const { return client_.get(); }

 private:
  void on_connect(tcp_client& client, bool connected) override;
  void on_packet(tcp_client& client, unpacker& in, uint16_t serverType, uint16_t uri) override;
  void on_keep_alive(tcp_client& /*client*/) override {}
  void on_error(tcp_client& client) override;

  event_engine& engine_;
  const event_dispatcher& answers_;
  StateHandler onState_;
  ip::sockaddr_t server_;
  std::unique_ptr<tcp_client> client_;
};

}  // namespace sorvan
