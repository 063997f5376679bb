/*
 * Takes one relay link through login, keep-alive and teardown. connect stores the server, ticket
 * and attempts; login sends a request, which a timer repeats until the server answers. Once logged
 * in, a link timer measures the server's silence and sends Ping1, and the Pong1 that comes back is
 * answered with Ping2. Logins, refusals and losses go through notifyEvent, which updates loggedIn_
 * before it calls out. Those calls may destroy the session, so code that goes on after them asks a
 * lifetime watcher first.
 */
#include "sessions/relay/kav_client.h"

#include <cerrno>
#include <cinttypes>
#include <utility>

#include "commons/log/log.h"
#include "commons/time/clock.h"
#include "commons/time/elapsed.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "sessions/link_listener.h"
#include "sessions/packets/kav_event.h"
#include "sessions/packets/relay_report_packets.h"
#include "sessions/relay/from_this_user.h"
#include "sessions/relay/login_request.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

constexpr int kSocketBufferSize = 1024 * 1024;

constexpr int32_t kSendsPerLogin = 5;
constexpr uint64_t kLoginResendMs = 100;

constexpr uint64_t kLinkCheckMs = 600;
// Tested at the 600 ms link checks, so a responsive link is pinged at the fourth check, 2400 ms
// after the last ping.
constexpr uint64_t kPingPeriodMs = 2000;
constexpr int32_t kQuietMs = 1000;  // a server that has been silent this long is pinged at every check
constexpr int32_t kLostMs = 4000;

}  // namespace

KavClient::KavClient(CallContext& call, LinkListener& listener, int32_t id)
    : call_(call),
      listener_(listener),
      id_(id),
      socket_(call.context().eventEngine()),
      qos_(id, call.signals(), listener) {
  call_.signals().leaveChannel.connect(this, &KavClient::onLeaveChannel);
  dispatcher_.bind(this, &KavClient::onLoginResponse);
  dispatcher_.bind(this, &KavClient::onPong1);
  dispatcher_.bind(this, &KavClient::onTestCommand);
  dispatcher_.bind(&qos_, &KavQos::onSpeakerReport);
  dispatcher_.bind(&qos_, &KavQos::onPresenterReport);
  bindMediaHandlers();
  startStreamControl();
  log(LogLevel::info, "[ch%d] kav initialized", id_);
}

KavClient::~KavClient() {
  // Slots go first, so that no signal raised while quit calls the listener can reach an object
  // that is being destroyed.
  disconnect_all();
  quit(kErrOpenChannelTimedOut);
  log(LogLevel::info, "[ch%d] kav destroyed", id_);
}

int KavClient::connect(const ip::sockaddr_t& server, std::string ticket, int32_t retries) {
  if (loggedIn_) return -kErrRefused;
  server_ = server;
  ticket_ = std::move(ticket);
  retries_ = retries;
  // Set here and not in login, so the elapsed time in a kavEvent spans all attempts since connect.
  loginStart_ = tick_ms();
  return login();
}

int KavClient::login(int32_t retries) {
  if (loggedIn_) return -kErrRefused;
  // kKeepRetries is -1 and so leaves the count alone. After connect with 3, three attempts can
  // send and a fourth call gets -kErrCanceled.
  if (retries > 0) retries_ = retries;
  if (retries_ < 1) return -kErrCanceled;
  // Only the echo test and configured relays do without a ticket.
  if (ticket_.empty() && call_.isInCall() && call_.parameters().connection.kavList.value().empty()) {
    log(LogLevel::error, "[ch%d] invalid ticket to login", id_);
    return -kErrInvalidArgument;
  }
  if (!socket_.is_open() && !openSocket()) return -kErrBindSocket;

  qos_.reset();
  const int result = sendLoginRequest();
  // Counts attempts, not datagrams: the timer's resends go through sendLoginRequest and use up
  // none.
  --retries_;
  return result;
}

bool KavClient::openSocket() {
  const auto receive = [this](udp_server&, const ip::sockaddr_t& from, unpacker& in, uint16_t serverType,
                              uint16_t uri) { onDatagram(from, in, serverType, uri); };
  if (!socket_.open(receive, call_.preferredAddressFamily())) {
    log(LogLevel::error, "[ch%d] cannot bind to socket, err=%d", id_, errno);
    return false;
  }
  // Lack of buffer space is met by asking for half, 512 KiB. The socket stays open whatever these
  // calls return.
  if (socket_.set_socket_buffer_size(kSocketBufferSize) == -udp_server::kErrNoBufferSpace) {
    socket_.set_socket_buffer_size(kSocketBufferSize / 2);
  }
  return true;
}

int KavClient::sendLoginRequest() {
  // A login made while the timer still runs joins the current series of sends instead of starting
  // five new ones.
  if (!loginTimer_) {
    loginSendsLeft_ = kSendsPerLogin;
    loginTimer_ = call_.context().eventEngine().create_timer([this] { onLoginTimer(); }, kLoginResendMs);
  }
  // Built anew for each resend, so a change to streams_ between two sends reaches the server.
  const PLoginKav_v5 request = makeLoginRequest(call_, streams_, ticket_);
  log(LogLevel::info, "[ch%d] Login KAV (proto:%d, cid:%u, uid:%u, ts:%" PRIu64 ", ticket size:%zu stream:%s) %d: %s",
      id_, request.proto, request.cid, request.uid, request.ts, ticket_.size(), streamText().c_str(), retries_,
      ip::to_string(server_).c_str());
  return transmit(request);
}

// The first request went out directly, so the count of 5 gives four resends, at about 100, 200,
// 300 and 400 ms. The tick at 500 ms ends the series without reporting anything; noticing the
// timeout is left to the owner.
void KavClient::onLoginTimer() {
  if (--loginSendsLeft_ > 0) {
    sendLoginRequest();
  } else {
    loginTimer_.reset();
  }
}

void KavClient::onLoginResponse(const PLoginKavRes_v2& response) {
  log(LogLevel::info,
      "[ch%d] **KAV response to login request (res %u elapsed %d, server ts %" PRIu64 ", s-c:%d) from %s", id_,
      response.res, ms_since(call_.joinTime()), response.serverTs, static_cast<int32_t>(response.serverTs - now_ms()),
      ip::to_string(server_).c_str());
  if (response.res == 0) {
    onLoggedIn();
  } else {
    notifyEvent(kErrOpenChannelRejected, static_cast<int32_t>(response.res));
  }
}

void KavClient::onLoggedIn() {
  ++loginCount_;
  linkTimer_ = call_.context().eventEngine().create_timer([this] { onLinkTimer(); }, kLinkCheckMs);
  loginTimer_.reset();

  const auto self = watch();
  // The ping has to follow this call, because sendPing1 refuses until notifyEvent has set
  // loggedIn_.
  notifyEvent(kOk);
  if (!self.expired()) sendPing1(tick_ms());
}

void KavClient::onLinkTimer() {
  const int32_t silence = ms_since(lastReceive_);
  if (silence > kLostMs) {
    log(LogLevel::error, "[ch%d] %s, diff %d ms", id_, loggedIn_ ? "lost kav connection" : "login kav timeout",
        silence);
    // Dropped before the report, which may lead to a new login or to the end of this session.
    // Nothing here is touched afterwards.
    linkTimer_.reset();
    notifyEvent(kErrOpenChannelTimedOut);
    return;
  }

  const uint64_t now = tick_ms();
  const bool due = now - lastPing_ >= kPingPeriodMs || silence >= kQuietMs;
  // An unanswered Ping1 is repeated at each check, about every 600 ms, until onPong1 clears
  // pingPending_.
  if (due || pingPending_) sendPing1(now);
  // A subscription travels as a datagram and can get lost, so it is repeated while video is
  // wanted.
  if (due && wantsVideo()) syncStreamType();
}

int KavClient::sendPing1(uint64_t now) {
  if (!loggedIn_) return -kErrNotReady;
  auto ping = fromThisUser<PPing1_v3>(call_);
  ping.seq = pingSeq_++;
  ping.audioSent = qos_.audioSent();
  ping.ts = now;
  lastPing_ = now;
  pingPending_ = true;
  if (is_log_enabled(LogLevel::trace)) {
    log(LogLevel::trace, "[ch%d] Ping1 (cid:%u, uid:%u): %s", id_, ping.cid, ping.uid, ip::to_string(server_).c_str());
  }
  return transmit(ping);
}

// Returns the server's own timestamp, where Ping1 carries the local clock. It shares the sequence
// with Ping1 but leaves lastPing_ and pingPending_ alone.
int KavClient::sendPing2(uint64_t serverTs) {
  if (!loggedIn_) return -kErrNotReady;
  auto ping = fromThisUser<PPing2_v2>(call_);
  ping.seq = pingSeq_++;
  ping.ts = serverTs;
  if (is_log_enabled(LogLevel::trace)) {
    log(LogLevel::trace, "[ch%d] Ping2 (cid:%u, uid:%u): %s", id_, ping.cid, ping.uid, ip::to_string(server_).c_str());
  }
  return transmit(ping);
}

void KavClient::onPong1(const PPong1_v3& pong) {
  pingPending_ = false;
  sendPing2(pong.serverTs);
  qos_.onPong(pong);
}

void KavClient::onTestCommand(const PTestCommand& command) {
  call_.context().getParameterRegistry().setParameters(command.payload, ParameterSource::relay);
}

void KavClient::onLeaveChannel() {
  // Otherwise the silence after leaving would later be reported as a lost connection.
  linkTimer_.reset();
  quit(kErrCanceled);
}

int KavClient::quit(int32_t reason) {
  const int result = quitSilently();
  // No kavEvent is emitted, so the controller does not take a deliberate quit for a loss and log
  // in again.
  if (result == kOk) listener_.onLinkStateChanged(id_, reason);
  return result;
}

int KavClient::quitSilently() {
  if (!loggedIn_) return -kErrNotReady;
  transmit(fromThisUser<PQuitKav>(call_));
  loginCount_ = 0;
  loggedIn_ = false;
  qos_.reset();
  return kOk;
}

void KavClient::notifyEvent(int32_t code, int32_t error) {
  // Has to change before the calls below: a receiver that answers a loss with login would
  // otherwise get -kErrRefused.
  loggedIn_ = code == kOk;
  qos_.reset();

  const auto self = watch();
  listener_.onLinkStateChanged(id_, code);
  if (self.expired()) return;
  call_.signals().kavEvent.emit({.session = this,
                                 .server = server_,
                                 .loginCount = loginCount_,
                                 .elapsed = ms_since(loginStart_),
                                 .code = code,
                                 .error = error});
}

void KavClient::onDatagram(const ip::sockaddr_t& from, unpacker& in, uint16_t serverType, uint16_t uri) {
  // After forgetServer the address is empty, so datagrams from the old server end here.
  if (from != server_) return;
  lastReceive_ = tick_ms();

  // Any datagram from the server proves the login, since its answer may have been lost.
  if (!loggedIn_ && uri != PLoginKavRes_v2::kUri) {
    const auto self = watch();
    onLoggedIn();
    if (self.expired()) return;
  }
  if (!handleFrequentMedia(in, uri)) dispatcher_.dispatch(from, in, serverType, uri, /*is_datagram=*/true);
}

}  // namespace sorvan
