/*
 * Holds at most one TCP connection to a directory server, replaces it only once it is closed or
 * gone, and passes arriving packets to the shared dispatcher under the address it connected to.
 */
#include "sessions/directory/kavc_tcp_link.h"

#include <utility>

#include "commons/log/log.h"
#include "commons/packet/event_dispatcher.h"
#include "sorvan/error_code.h"

namespace sorvan {

KavcTcpLink::KavcTcpLink(event_engine& engine, const event_dispatcher& answers, StateHandler onState)
    : engine_(engine), answers_(answers), onState_(std::move(onState)) {}

void KavcTcpLink::ensureConnection(const ip::sockaddr_t& server) {
  if (client_ && !client_->is_closed()) return;
  server_ = server;
  // The base is private, so the conversion must happen here; inside make_unique it would not
  // compile.
  tcp_client_listener& listener = *this;
  client_ = std::make_unique<tcp_client>(engine_, server, listener, /*timeout_enabled=*/true);
  if (!client_->connect()) drop();
}

void KavcTcpLink::close() {
  if (client_) client_->close();
}

int KavcTcpLink::send(const packet& message) { return client_ ? client_->send_message(message) : -kErrNotReady; }

void KavcTcpLink::on_connect(tcp_client& /*client*/, bool connected) { onState_(connected); }

void KavcTcpLink::on_packet(tcp_client& /*client*/, unpacker& in, uint16_t serverType, uint16_t uri) {
  // A copy, since the handler may connect elsewhere or destroy the link while it still needs the sender.
  const ip::sockaddr_t sender = server_;
  answers_.dispatch(sender, in, serverType, uri, /*is_datagram=*/false);
}

void KavcTcpLink::on_error(tcp_client& client) {
  log(LogLevel::error, "[kavc] socket error on tcp link %p", identity());
  // Closed but not freed, as the client is still running this callback; the next
  // ensureConnection() replaces it.
  client.close();
}

}  // namespace sorvan
