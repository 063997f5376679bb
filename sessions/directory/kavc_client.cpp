/*
 * Asks directory servers to create a channel or to list relays, and publishes their answers as
 * events. A signal sets `job_` and `running_` and leads to askServers(), which sends over UDP to a
 * few servers from the pool and has a TCP link set up; once that link is connected, the question
 * goes over it too. Answers are dispatched to handlers that end in onSuccess() or onFailure(). A
 * success clears `running_`, while a failure or silence leaves it set, so that the timer goes on
 * asking.
 */
#include "sessions/directory/kavc_client.h"

#include <cerrno>
#include <cinttypes>

#include "commons/log/log.h"
#include "commons/net/dns_resolver.h"
#include "commons/time/clock.h"
#include "commons/time/elapsed.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "engine/packets/commands.h"
#include "sessions/directory/kavc_answers.h"
#include "sessions/packets/relay_packets.h"

namespace sorvan {
namespace {

constexpr size_t kMaxOpenRequests = 3;
constexpr uint64_t kJobTimerMs = 1000;
// Checked once per timer tick of 1000 ms, so a silent server is noticed roughly 2 to 3 seconds
// after it was asked.
constexpr uint32_t kAnswerTimeoutMs = 2000;
// What the pool is told of an answer that has no error code, and no relay either.
constexpr int32_t kFailureWithoutRelays = -1;
constexpr char kChinaCode[] = "CN";

KavcClient::Signals allOf(CallSignals& hub) {
  return {.joinChannel = &hub.joinChannel,
          .createChannelAgain = &hub.createChannelAgain,
          .kavcEvent = &hub.kavcEvent,
          .requestKavList = &hub.requestKavList,
          .networkChanged = &hub.networkChanged};
}

char tagOf(bool isDatagram) { return isDatagram ? 'u' : 't'; }

// `more` ends the line.
void logFailure(const KavcEventData& event, bool isDatagram, int32_t elapsed, const std::string& more = {}) {
  const std::string fault = event.serverCode != 0 ? "with error: " + std::to_string(event.serverCode) : "without kav";
  log(LogLevel::error, "[kavc/%c] responsed from %s %s, elapsed: %d%s", tagOf(isDatagram),
      ip::to_string(*event.server).c_str(), fault.c_str(), elapsed, more.c_str());
}

}  // namespace

KavcClient::KavcClient(CallContext& call) : KavcClient(call, allOf(call.signals())) {}

// Signals may be null: those are not connected, and a missing repeat signal also keeps
// onNetworkChanged() from repeating that kind of job.
KavcClient::KavcClient(CallContext& call, const Signals& signals)
    : call_(call),
      kavcEvent_(signals.kavcEvent),
      repeatsChannel_(signals.createChannelAgain != nullptr),
      repeatsRelayList_(signals.requestKavList != nullptr),
      pool_(call.context().settings().directoryAddresses),
      socket_(call.context().eventEngine()),
      tcpLink_(call.context().eventEngine(), dispatcher_, [this](bool connected) { onTcpLinkState(connected); }) {
  findServers();

  if (auto* signal = signals.joinChannel) signal->connect(this, &KavcClient::onJoinChannel);
  if (auto* signal = signals.createChannelAgain) signal->connect(this, &KavcClient::onCreateChannel);
  if (auto* signal = signals.requestKavList) signal->connect(this, &KavcClient::onRequestKavList);
  if (auto* signal = signals.networkChanged) signal->connect(this, &KavcClient::onNetworkChanged);

  // The handlers are told the transport by `isDatagram`, so one handler serves both UDP and TCP
  // answers.
  dispatcher_.bind(this, &KavcClient::onCreateChannelRes<PCreateChannelAndGetAddrs_Res_v3>);
  dispatcher_.bind(this, &KavcClient::onCreateChannelRes<PCreateChannelAndGetAddrs_Res_v4>);
  dispatcher_.bind(this, &KavcClient::onGetKavRes<PGetKav_Res_v1>);
  dispatcher_.bind(this, &KavcClient::onGetKavRes<PGetKav_Res_v2>);

  renewKeySink_ =
      call.parameters().connection.renewDynamicKey.setSink([this](const std::string& key) { onRenewKey(key); });
  log(LogLevel::info, "[kavc] kavc initialized");
}

KavcClient::~KavcClient() = default;

void KavcClient::findServers() {
  const std::vector<std::string>& configured = call_.parameters().connection.kavcList.value();
  if (configured.empty()) {
    EngineContext& engine = call_.context();
    hostLookup_ = engine.resolveHost(
        this, engine.settings().directoryHost,
        [this](int error, const std::vector<std::string>& addresses) { onHostResolved(error, addresses); },
        /*useCache=*/true);
    return;
  }

  // A configured list replaces the addresses from the settings, and the directory host is not
  // looked up at all.
  pool_.clear();
  // With a port set, each host is entered at just that port; with 0, the choice of ports is left
  // to addHosts().
  if (const uint16_t port = call_.parameters().connection.kavcPort.value(); port != 0) {
    for (const std::string& host : configured) pool_.update({{host, port}});
  } else {
    pool_.addHosts(configured);
  }
}

void KavcClient::onHostResolved(int error, const std::vector<std::string>& addresses) {
  // After a failed lookup the pool keeps the addresses it already had.
  if (error != 0) return;
  pool_.addHosts(addresses);
  // Where the host name is all that there is, a join has been waiting for this.
  if (running_) askServers(job_);
}

void KavcClient::onJoinChannel(const CmdJoinChannel& command) {
  log(LogLevel::info, "[kavc] lookup channel...");
  // Replaces the whole body, so a uid learned from an answer to an earlier join is not carried
  // over.
  channel_ = {.key = command.channelKey, .channelName = command.channelName, .info = command.info, .uid = command.uid};
  startJob(Job::createChannel);
}

void KavcClient::onRequestKavList() { startJob(Job::relayList); }

void KavcClient::onNetworkChanged(bool ipv6OnlyChanged, int32_t /*oldType*/, int32_t /*newType*/) {
  if (ipv6OnlyChanged) {
    // The socket was opened for the address family preferred before the change. selectServer()
    // opens it again with the family preferred by then.
    socket_.close();
    tcpLink_.drop();
  }
  // A running job needs no restart, as its timer goes on asking.
  if (running_) return;
  if (job_ == Job::createChannel) {
    // Goes through onCreateChannel() and not startJob(), so that the success count and the start
    // time of the join are kept.
    if (repeatsChannel_) onCreateChannel();
  } else if (repeatsRelayList_) {
    onRequestKavList();
  }
}

void KavcClient::onRenewKey(const std::string& key) {
  if (key.empty()) {
    log(LogLevel::error, "[kavc] invalid dynamic key to renew");
  } else {
    // Nothing is sent now; the new key goes out with the next channel request.
    channel_.key = key;
  }
}

void KavcClient::startJob(Job job) {
  job_ = job;
  running_ = true;
  // Reset here only, together with the start time, so both cover the whole job and not a single
  // request.
  successCount_ = 0;
  requestStartMs_ = tick_ms();
  askServers(job);
}

void KavcClient::onCreateChannel() {
  // An echo test has no channel to create: it has used up its relays, and asks for another list.
  if (job_ == Job::relayList) return startJob(job_);
  // A channel's answers are counted and timed from the join, however often it is looked up.
  running_ = true;
  askServers(job_);
}

void KavcClient::onJobTimer(Job job) {
  // After a success the timer stays until no asked server is outstanding. askServers() makes a new
  // timer when there is none.
  if (!running_ && pool_.selectedCount() == 0) {
    log(LogLevel::debug, "[kavc] job done, timer canceled");
    tcpLink_.drop();
    jobTimer_.reset();
    return;
  }

  std::vector<ip::sockaddr_t> silent;
  // The collecting must come before the test of `running_`: it has to happen after a success too,
  // or servers that never answer would stay selected and the timer would never end.
  if (pool_.collectTimedOut(kAnswerTimeoutMs, &silent) > 0 && running_) {
    log(LogLevel::info, "[kavc] waiting for response timeout, size %zu", silent.size());
    // A receiver of the event may destroy this client, so no member may be touched afterwards
    // until the watch shows that it still exists.
    const auto self = lifetime_.watch();
    // The event points at the local `silent`, which is gone once this function returns, so
    // receivers must not keep the pointer.
    publish({.timedOutServers = &silent, .code = kErrLookupChannelTimedOut});
    if (self.expired()) return;
  }
  if (running_) askServers(job);
}

// What cannot be done now is left to the timer.
void KavcClient::askServers(Job job) {
  if (!canAsk(job)) return;
  // Made before anything is sent, so that a socket that cannot open or an empty pool is tried
  // again at the next tick.
  if (!jobTimer_) jobTimer_ = call_.context().eventEngine().create_timer([this, job] { onJobTimer(job); }, kJobTimerMs);
  if (pool_.availableCount() == 0 && pool_.selectedCount() == 0) {
    log(LogLevel::error, "[kavc] no available kavc to be selected");
  }
  // Tops up to three open requests: with one outstanding and five servers available, two more are
  // asked.
  while (pool_.selectedCount() < kMaxOpenRequests && pool_.availableCount() > 0) {
    ip::sockaddr_t server;
    if (!selectServer(server) || sendRequest(job, server, Transport::udp) != kOk) return;
  }
}

bool KavcClient::canAsk(Job job) const {
  if (job == Job::relayList) {
    if (!call_.context().vendorKey().empty()) return true;
    log(LogLevel::error, "[kavc] vendor key must be specified");
  } else if (channel_.channelName.empty()) {
    log(LogLevel::error, "[kavc] invalid channel name to create channel");
  } else if (channel_.key.empty()) {
    log(LogLevel::error, "[kavc] invalid key to create channel");
  } else {
    return true;
  }
  return false;
}

bool KavcClient::selectServer(ip::sockaddr_t& server) {
  // Opened on first use, and again after onNetworkChanged() has closed it.
  if (!socket_.is_open() && !openSocket()) return false;
  if (!pool_.select(server, call_.isIpv4Preferred())) {
    log(LogLevel::error, "[kavc] no available kavc");
    return false;
  }
  // No request goes over TCP yet; onTcpLinkState() sends it once the link is connected.
  tcpLink_.ensureConnection(server);
  return true;
}

bool KavcClient::openSocket() {
  const auto onPacket = [this](udp_server&, const ip::sockaddr_t& from, unpacker& in, uint16_t type, uint16_t uri) {
    // Packets from senders that are not in the pool are dropped unread.
    if (pool_.contains(from)) dispatcher_.dispatch(from, in, type, uri, /*is_datagram=*/true);
  };
  if (socket_.open(onPacket, call_.preferredAddressFamily())) return true;
  log(LogLevel::error, "[kavc] cannot bind to socket, err=%d", errno);
  return false;
}

void KavcClient::onTcpLinkState(bool connected) {
  // The link can change state after the job has ended, and then there is nothing left to ask.
  if (!running_) return;
  log(LogLevel::info, "[kavc/t] tcp %s %s with %p", job_ == Job::createChannel ? "create channel" : "find kav",
      connected ? "connected" : "disconnected", tcpLink_.identity());
  if (!connected) {
    tcpLink_.close();
  } else if (canAsk(job_)) {
    sendRequest(job_, tcpLink_.server(), Transport::tcp);
  }
}

int KavcClient::sendRequest(Job job, const ip::sockaddr_t& server, Transport transport) {
  const char* via = transport == Transport::tcp ? "tcp - " : "";
  const bool isIpv6 = server.family() == AF_INET6;
  if (job == Job::relayList) {
    log(LogLevel::info, "[kavc%s] %srequest kav list.......", isIpv6 ? "/6" : "", via);
    const GetKavBody body{call_.context().vendorKey()};
    // For relay lists the address family alone picks the version, unlike for channels below.
    return isIpv6 ? send<PGetKav_v2>(body, server, transport) : send<PGetKav_v1>(body, server, transport);
  }

  // Behind a translator stands an IPv4 server, which is asked for a channel in its own version.
  const bool speaksIpv6 = isIpv6 && !ip::is_v4_embedded(server.v6);
  // Stamped anew before the body is copied into the message, so each channel request carries its
  // own time.
  channel_.ts = now_ms();
  log(LogLevel::info, "[kavc%s] %screating channel, ts %" PRIu64 ".......", speaksIpv6 ? "/6" : "", via, channel_.ts);
  return speaksIpv6 ? send<PCreateChannelAndGetAddrs_v4>(channel_, server, transport)
                    : send<PCreateChannelAndGetAddrs_v3>(channel_, server, transport);
}

template <class Request, class Body>
int KavcClient::send(const Body& body, const ip::sockaddr_t& server, Transport transport) {
  Request request;
  // Assigns only the base part of the message, and leaves whatever `Request` adds to it as
  // constructed.
  static_cast<Body&>(request) = body;
  return transport == Transport::tcp ? tcpLink_.send(request) : socket_.send_message(server, request);
}

template <class Answer>
void KavcClient::onCreateChannelRes(const Answer& answer, const ip::sockaddr_t* from, bool isDatagram) {
  if (kavcEvent_ == nullptr) return;
  KavcEventData event = toEvent(answer);
  // The event borrows the sender's address and holds no copy of it.
  event.server = from;
  // Counted from the start of the job, not from the request to this server, and set before the
  // code is tested so that failures carry it too.
  event.responseTime = ms_since(requestStartMs_);
  if (event.code != kOk) {
    logFailure(event, isDatagram, sinceJoin(), ", server ts: " + std::to_string(answer.serverTs));
    return onFailure(event);
  }

  log(LogLevel::info, "[kavc/%c] **responsed from %s, %zu kav, elapsed %d, server ts %" PRIu64 ", wan ip %s",
      tagOf(isDatagram), ip::to_string(*from).c_str(), event.relays.size(), sinceJoin(), answer.serverTs,
      event.wanIp.c_str());
  // An answer without a country gives an empty string here, and the country is left as it is.
  if (detailOf(answer.detail, DirectoryDetail::kCountry) == kChinaCode) call_.setCountry(kCountryChina);
  call_.setServerTime(answer.serverTs, tick_ms());
  // A join without a uid takes the one from the first successful answer, so that later lookups ask
  // for the same user.
  if (channel_.uid == 0) channel_.uid = answer.uid;
  onSuccess(event, call_.parameters().connection.kavPort.value());
}

template <class Answer>
void KavcClient::onGetKavRes(const Answer& answer, const ip::sockaddr_t* from, bool isDatagram) {
  if (kavcEvent_ == nullptr) return;
  KavcEventData event = toEvent(answer);
  event.server = from;
  if (event.code != kOk) {
    logFailure(event, isDatagram, sinceJoin());
    return onFailure(event);
  }

  log(LogLevel::info, "[kavc/%c] **responsed from %s, %zu kav refreshed", tagOf(isDatagram),
      ip::to_string(*from).c_str(), event.relays.size());
  event.responseTime = ms_since(requestStartMs_);
  // The port matters only if relays are configured; it then matches the one toEvent() gives to
  // listed relays.
  onSuccess(event, kRelayEchoPort);
}

void KavcClient::onSuccess(KavcEventData& event, uint16_t configuredRelayPort) {
  pool_.reportSuccess(*event.server);
  // The handlers do not test `running_`, so a late answer from another server is published as
  // well, with a count of 2, 3 and so on.
  event.successCount = ++successCount_;
  useConfiguredRelays(event, call_.parameters().connection.kavList.value(), configuredRelayPort);
  // The job is wound up first, so that a receiver can start the next one, with a TCP connection of its own.
  running_ = false;
  tcpLink_.drop();
  publish(event);
}

void KavcClient::onFailure(const KavcEventData& event) {
  // `running_` stays set and nothing is sent from here: the next timer tick asks another server if
  // one is available.
  pool_.reportFailure(*event.server, event.serverCode != 0 ? event.serverCode : kFailureWithoutRelays);
  publish(event);
}

void KavcClient::publish(const KavcEventData& event) const {
  if (kavcEvent_ != nullptr) kavcEvent_->emit(event);
}

// Serves the log lines only; events carry the time since the start of the job instead.
int32_t KavcClient::sinceJoin() const { return call_.isInCall() ? ms_since(call_.joinTime()) : 0; }

}  // namespace sorvan
