/*
 * Keeps a TCP connection to one fixed server, cuts its byte stream into frames for the listener,
 * and uses a timer for keep-alives and time-outs. connect() obtains a bufferevent from the engine,
 * on_connect_event() settles the attempt, and on_read() then delivers frames. `last_activity_`
 * ties these together: attempts, connect events and frames renew it, and on_timer() measures the
 * silence since. A listener may destroy the client in any call, so the code after one either
 * checks a lifetime watch first or touches no member.
 */
#include "commons/net/tcp_client.h"

#include <array>
#include <utility>

#include <event2/buffer.h>
#include <event2/bufferevent.h>

#include "commons/event/event_engine.h"
#include "commons/log/log.h"
#include "commons/packet/packet.h"
#include "commons/time/clock.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

constexpr uint64_t kTimerPeriodMs = 500;
constexpr uint32_t kKeepAliveSeconds = 3;
constexpr uint32_t kTimeoutSeconds = 10;
// What the IPv4 and TCP headers add to a segment, as the traffic figures count it.
constexpr size_t kTcpOverhead = 40;

// The cast can wrap, but decisions rest on unsigned differences, which survive that: from
// 0xFFFFFFFF to 2 is 3 seconds.
uint32_t tick_seconds() { return static_cast<uint32_t>(tick_ms() / kMsPerSecond); }

// The log knows a connection by the low half of its address.
unsigned handle_of(const bufferevent* connection) {
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(connection));
}

}  // namespace

tcp_client::tcp_client(event_engine& engine, const ip::sockaddr_t& server, tcp_client_listener& listener,
                       bool timeout_enabled)
    : engine_(engine),
      server_(server),
      listener_(listener),
      timeout_enabled_(timeout_enabled),
      timer_(engine.create_timer([this] { on_timer(); }, kTimerPeriodMs)) {}

tcp_client::~tcp_client() { close(); }

bool tcp_client::connect() {
  if (status_ != Status::idle) {
    log(LogLevel::info, "ignore tcp_client connect @ status %u", static_cast<unsigned>(status_));
    return true;
  }
  // Set before the engine is called, because the attempt can fail within that call and the
  // listener may act on it; writing these afterwards would undo its work. The new `last_activity_`
  // gives the attempt its own ten seconds.
  status_ = Status::connecting;
  last_activity_ = tick_seconds();
  stopped_ = false;
  stop_logged_ = false;

  const auto self = lifetime_.watch();
  // A copy, since the client may be gone by the time the failure is logged.
  const std::string server = server_text();
  bufferevent* attempt = engine_.connect(server_, *this);
  if (attempt == nullptr) {
    log(LogLevel::error, "Failed to connect %s", server.c_str());
    // The listener may have heard of the failure, and have destroyed the client or started another attempt.
    if (!self.expired() && is_closed()) reset();
    return false;
  }
  connection_ = attempt;
  log(LogLevel::info, "connecting to %s handle %x, %u", server.c_str(), handle_of(attempt), bufferevent_getfd(attempt));
  return true;
}

void tcp_client::close() {
  // Keeps on_timer() from connecting again.
  stopped_ = true;
  drop_connection();
}

// Leaves `stopped_` as it is: after a broken connection the timer still reconnects, if time-outs
// are enabled, once the silence has lasted long enough.
void tcp_client::reset() {
  connection_ = nullptr;
  status_ = Status::idle;
}

void tcp_client::drop_connection() {
  engine_.close(connection_);
  reset();
}

int tcp_client::send_buffer(std::string_view bytes) {
  if (is_connected()) return count_send(engine_.send_view(connection_, bytes));
  log(LogLevel::error, "cannot send buffer %zu to %s, not connected", bytes.size(), server_text().c_str());
  return -kErrNetworkDown;
}

int tcp_client::send_message(const packet& message) {
  if (is_connected()) return count_send(engine_.send(connection_, message));
  log(LogLevel::error, "cannot send message %u %u to %s, not connected", message.server_type, message.uri,
      server_text().c_str());
  return -kErrNetworkDown;
}

// Turns the engine's byte count into 0 or an error, and counts 100 queued bytes as 140 with the
// headers. A count of 0 is a failure too.
int tcp_client::count_send(int queued) {
  if (queued <= 0) return -kErrNetworkDown;
  engine_.traffic.count_sent(queued + kTcpOverhead);
  return 0;
}

void tcp_client::on_connect_event(bufferevent* connection, short events) {
  last_activity_ = tick_seconds();
  if (ends_connection(events)) {
    log(LogLevel::error, "connection error %x on socket %u @ %p @ %s", events, bufferevent_getfd(connection),
        static_cast<void*>(connection), server_text().c_str());
    // Reset before the listener hears of it, so that it finds an idle client and can call
    // connect() right away.
    reset();
    listener_.on_connect(*this, false);
  } else if ((events & BEV_EVENT_CONNECTED) != 0) {
    engine_.attach(connection, *this);
    // Set before the listener is told, so that it can send from within on_connect().
    status_ = Status::connected;
    listener_.on_connect(*this, true);
  }
}

void tcp_client::on_event(bufferevent* connection, short events) {
  if (ends_connection(events)) {
    log(LogLevel::info, "socket %u %s error %x", bufferevent_getfd(connection), server_text().c_str(), events);
    reset();
    listener_.on_error(*this);
  } else if ((events & BEV_EVENT_CONNECTED) != 0) {
    log(LogLevel::info, "socket %u %s connected", bufferevent_getfd(connection), server_text().c_str());
  }
}

// One read event may bring several frames, so this goes on until read_frame() finds no whole one.
// After each frame the listener may have closed or replaced the connection, and the remaining
// input is then no longer this client's to read.
void tcp_client::on_read(bufferevent* connection) {
  const auto self = lifetime_.watch();
  while (read_frame()) {
    if (self.expired() || connection_ != connection) return;
  }
}

// Whether a frame was handed on.
bool tcp_client::read_frame() {
  evbuffer* input = bufferevent_get_input(connection_);
  const size_t waiting = evbuffer_get_length(input);
  if (waiting == 0) return false;
  engine_.traffic.count_received(waiting);

  uint16_t length = 0;
  // Copies the length without removing it, so an incomplete frame stays whole in the buffer: with
  // length 50 and 30 bytes waiting, this returns false and the next read event tries again.
  evbuffer_copyout(input, &length, sizeof length);
  if (waiting <= wire::kLengthSize || waiting < length) {
    engine_.traffic.count_received(kTcpOverhead);
    return false;
  }
  // The length counts the entire frame, header included, so a smaller one cannot be right; 0 would
  // even take nothing out of the buffer.
  if (length < wire::kHeaderSize) {
    // There is no telling where the next frame starts.
    log(LogLevel::error, "invalid frame length %u from %s", length, server_text().c_str());
    drop_connection();
    listener_.on_error(*this);
    return false;
  }

  // On the stack, where the bytes outlive a client that its listener destroys.
  std::array<char, wire::kMaxCount> frame;
  evbuffer_remove(input, frame.data(), length);
  on_frame({frame.data(), length});
  return true;
}

void tcp_client::on_frame(std::string_view frame) {
  last_activity_ = tick_seconds();
  unpacker in(frame, wire::kLengthSize);
  const uint16_t server_type = in.pop_uint16();
  const uint16_t uri = in.pop_uint16();
  // Goes back to just behind the length, so the listener's unpacker starts at the server type
  // again although both values were already read.
  in.seek(wire::kLengthSize);
  listener_.on_packet(*this, in, server_type, uri);
}

void tcp_client::on_timer() {
  const auto self = lifetime_.watch();
  keep_alive_tick(tick_seconds());
  if (self.expired()) return;

  // Read again: the listener may have reconnected, and `last_activity_` must not lie ahead of it.
  const uint32_t now = tick_seconds();
  // Silence of 10 seconds is still accepted, 11 is not. If `last_activity_` were one second ahead
  // of `now`, the difference would wrap to 4294967295 and pass for a time-out.
  if (stopped_) {
    if (!std::exchange(stop_logged_, true)) log(LogLevel::info, "TCP connection to %s stopped", server_text().c_str());
  } else if (timeout_enabled_ && now - last_activity_ > kTimeoutSeconds) {
    on_timeout(now);
  }
}

// The difference must exceed 3 whole seconds, so it is 4 at the earliest. The time is stored
// before the call, after which the client may no longer exist.
void tcp_client::keep_alive_tick(uint32_t now) {
  if (!is_connected() || now - last_keep_alive_ <= kKeepAliveSeconds) return;
  last_keep_alive_ = now;
  listener_.on_keep_alive(*this);
}

// Handles a silent connection, an attempt that never completed, and a connection that is already
// gone; the last has nothing to drop and goes straight to connect(). If the listener reconnects
// from within on_connect(), the connect() below finds the client busy and leaves that attempt
// alone.
void tcp_client::on_timeout(uint32_t now) {
  log(LogLevel::warning, "TCP connection to %s timeout since %u now %u", server_text().c_str(), last_activity_, now);
  const auto self = lifetime_.watch();
  if (!is_closed()) {
    log(LogLevel::info, "close timeout connection %x %s", handle_of(connection_), server_text().c_str());
    drop_connection();
    listener_.on_connect(*this, false);
  }
  if (!self.expired() && !stopped_) connect();
}

}  // namespace sorvan
