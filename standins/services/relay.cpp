/*
 * Turns each accepted login into a session and routes later packets through it: onSession finds
 * the session that a packet belongs to, and the session answers by itself or hands the packet to
 * its channel for the other members. A session joins its channel when it is constructed and leaves
 * when it is destroyed, so erasing it from the list is all that a quit, a timeout or a new login
 * has to do. A timer runs while there are sessions, to drop silent ones and report on the media
 * received.
 */
#include "standins/services/relay.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "commons/time/clock.h"
#include "commons/util/units.h"
#include "standins/services/arrival_meter.h"

namespace sorvan::standin {
namespace {

constexpr uint64_t kLargestRate = std::numeric_limits<uint16_t>::max();

// The fallback also stands when the text does not start with a number or the number does not fit,
// since from_chars then leaves its output alone.
uint32_t numberIn(const PLoginKav_v5& login, uint32_t key, uint32_t fallback) {
  if (const auto detail = login.detail.find(key); detail != login.detail.end()) {
    std::from_chars(detail->second.data(), detail->second.data() + detail->second.size(), fallback);
  }
  return fallback;
}

// A packet that begins with the channel and the user that it is meant for.
template <class Packet>
Packet addressedTo(const auto& session) {
  Packet message;
  message.cid = session.cid;
  message.uid = session.uid;
  return message;
}

}  // namespace

// The channel keeps a bare pointer to the session's ChannelMember part, so a session must stay at
// one address for life. That is why it cannot be copied and why the relay keeps sessions in a
// std::list, whose elements do not move.
struct Relay::Session : ChannelMember {
  Session(Relay& relay, const Client& from, const PLoginKav_v5& login, std::shared_ptr<RelayChannel> joined)
      : ChannelMember{.uid = login.uid,
                      .streams = numberIn(login, LoginDetail::kStreams, StreamFlags::kAudio),
                      .send = [&relay, from](std::string_view bytes) { relay.send(from, bytes); }},
        client(from),
        cid(login.cid),
        isLive(numberIn(login, LoginDetail::kChannelProfile, 0) != 0),
        channel(std::move(joined)) {
    channel->add(*this);
  }

  ~Session() { channel->remove(*this); }

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void tell(const packet& message) const { send(pack_to_string(message).value()); }

  void onPing(const PPing1_v3& ping) const {
    auto pong = addressedTo<PPong1_v3>(*this);
    pong.seq = ping.seq;
    pong.clientTx = ping.audioSent;
    pong.serverRx = audioReceived;
    // The channel does this counting, each time it sends audio to this member.
    pong.serverTx = audioForwarded;
    pong.echoedTs = ping.ts;
    pong.serverTs = tick_ms();
    pong.peerRtt = channel->roundTripsOfOthers(uid);
    tell(pong);
  }

  // Takes ping.ts for an earlier reading of the same tick clock that onPing puts in serverTs. The
  // result feeds the delay in audio reports and the round trips that other members are told.
  void onSecondPing(const PPing2_v2& ping) { rtt = static_cast<uint16_t>(tick_ms() - ping.ts); }

  void onSubscription(const PStreamSubscriptionReq& request) {
    streams = request.streams;
    tell(addressedTo<PStreamSubscriptionRes>(*this));
  }

  // A viewer can take up another stream only at a key frame.
  void onStreamChoice(const PVideoBitrateReq& request) {
    tell(addressedTo<PVideoBitrateRes>(*this));
    // The exchange stores the new choice and yields the old one, so repeating a choice is
    // confirmed but does not trouble the sender for another key frame. A sender without an entry
    // counts as stream 0.
    if (std::exchange(chosenStream[request.peer], request.stream) == request.stream) return;
    PVideoSwitchStreamReq keyFrame;
    keyFrame.cid = cid;
    keyFrame.from = uid;
    keyFrame.to = request.peer;
    keyFrame.value = request.stream;
    channel->sendToUser(request.peer, keyFrame);
  }

  void onAudio(const PAudioData_v2& audio) {
    ++audioReceived;
    audioMeter.add(audio.seq, audio.payload.size());
    channel->forward(*this, audio);
  }

  void onVideo(const PVideoData3& video) {
    // One meter can follow only one run of sequence numbers, and the channel's histories keep a
    // separate run for each stream. The other streams are forwarded unmeasured.
    if (video.stream() == kVideoStreamHigh) videoMeter.add(video.seq, video.payload.size());
    channel->forward(*this, video);
  }

  void reportAudio(const ArrivalMeter::Interval& audio) const {
    auto report = addressedTo<PSpeakerReport>(*this);
    report.stat.window = {audio.begin, static_cast<uint16_t>(audio.expected), kReportIntervalMs,
                          tick_ms() - kReportIntervalMs};
    // Bytes per second: 8000 bytes in an interval of 2000 ms make 4000. The cap keeps the result
    // within 16 bits.
    report.stat.byteRate = std::min(audio.bytes * kMsPerSecond / kReportIntervalMs, kLargestRate);
    report.stat.lost = report.stat.lateLost = report.stat.plainLost = audio.lossPercent();
    // Half the round trip stands for the one-way delay; it is 0 until the first PPing2_v2 arrives.
    report.stat.delay = rtt / 2;
    tell(report);
  }

  // A clean link has no limit here, and a lossy one is good for what came through it.
  void reportVideo(const ArrivalMeter::Interval& video) const {
    // Bits per millisecond are kilobits per second: 250000 bytes in 2000 ms make 1000. The cap
    // must come before the cast, which would otherwise drop the high bits.
    const auto kbps = static_cast<uint16_t>(std::min(video.bytes * kBitsPerByte / kReportIntervalMs, kLargestRate));
    present({.loss = video.lossPercent(), .cleanKbps = kLargestRate, .lossyKbps = kbps});
  }

  void present(const PresenterEntry& entry) const {
    auto report = addressedTo<PPresenterReport>(*this);
    report.entries = {entry};
    tell(report);
  }

  Client client;
  uint32_t cid;
  bool isLive;
  std::shared_ptr<RelayChannel> channel;
  // Starts at the login, so a client that never sends anything more still times out.
  uint64_t lastHeard = tick_ms();
  uint32_t audioReceived = 0;
  ArrivalMeter audioMeter;
  ArrivalMeter videoMeter;
};

Relay::Relay(event_engine& loop, std::string host, RelayBackbone& backbone)
    : Server(loop, std::move(host)), backbone_(backbone) {
  on(&Relay::onLogin);
  on(&Relay::onQuit);
  on(&Relay::onEchoPing);
  onSession<PPing1_v3>(&Session::onPing);
  onSession<PPing2_v2>(&Session::onSecondPing);
  onSession<PStreamSubscriptionReq>(&Session::onSubscription);
  onSession<PVideoBitrateReq>(&Session::onStreamChoice);
  bindMedia();
  listen(Transport::udp, kRelayPort);
  listen(Transport::udp, kRelayEchoPort);
}

Relay::~Relay() = default;

bool Relay::hasUser(uint32_t uid) const {
  return std::any_of(sessions_.begin(), sessions_.end(), [uid](const Session& session) { return session.uid == uid; });
}

size_t Relay::userCount() const { return sessions_.size(); }

// Destroying the sessions also takes them out of their channels. The timer stays until its next
// interval finds the list empty.
void Relay::restart() { sessions_.clear(); }

// One user can have several sessions here, in different channels or on the echo port, and each of
// them gets the message.
void Relay::sendToUser(uint32_t uid, const packet& message) {
  for (const Session& session : sessions_) {
    if (session.uid == uid) session.tell(message);
  }
}

void Relay::sendTestCommand(uint32_t uid, const std::string& parameters) {
  for (const Session& session : sessions_) {
    if (session.uid != uid) continue;
    auto command = addressedTo<PTestCommand>(session);
    command.payload = parameters;
    session.tell(command);
  }
}

void Relay::sendPresenterReport(uint32_t uid, const PresenterEntry& entry) {
  for (const Session& session : sessions_) {
    if (session.uid == uid) session.present(entry);
  }
}

uint32_t Relay::uidOf(const Client& client) const {
  for (const Session& session : sessions_) {
    if (session.client == client) return session.uid;
  }
  return kEveryone;
}

template <class Packet, class Handler>
void Relay::onSession(Handler handler) {
  on<Packet>([this, handler](const Packet& message, const Client& from) {
    for (Session& session : sessions_) {
      // Address, channel and user must all match; a packet that fits no session is dropped. Only
      // packets bound through here renew lastHeard, so echo pings do not keep a session alive.
      if (session.client != from || session.cid != message.cid || session.uid != message.uid) continue;
      session.lastHeard = tick_ms();
      std::invoke(handler, session, message);
      return;
    }
  });
}

void Relay::bindMedia() {
  // The generic parameter lets the packet's type pick the right forward overload of the channel.
  const auto asRetransmission = [](Session& from, const auto& message) { from.channel->forward(from, message); };
  const auto asMessage = [](Session& from, const packet& message) { from.channel->forwardMessage(from, message); };
  // These types carry no stream number that is read here, so the binding supplies it. They go
  // straight to forwardVideo, which keeps no copy for retransmission.
  const auto asOlderVideo = [](uint8_t stream) {
    return [stream](Session& from, const packet& video) { from.channel->forwardVideo(from, stream, video); };
  };
  onSession<PAudioData_v2>(&Session::onAudio);
  onSession<PVideoData3>(&Session::onVideo);
  onSession<PVideoData>(asOlderVideo(kVideoStreamHigh));
  onSession<PVideoDataHigh>(asOlderVideo(kVideoStreamHigh));
  onSession<PVideoDataLow>(asOlderVideo(kVideoStreamLow));
  onSession<PVideoDataMedium>(asOlderVideo(kVideoStreamMedium));
  onSession<PBroadcastPacket>(asMessage);
  onSession<PBroadcastPacket3>(asMessage);
  onSession<PVendorData>(asMessage);
  onSession<PAudioRexferReq_v2>(asRetransmission);
  onSession<PAudioRexferRes_v2>(asRetransmission);
  onSession<PVideoRexferReq_v3>(asRetransmission);
  onSession<PVideoRexferRes_v3>(asRetransmission);
}

// Every login starts afresh, as the client's counters do. A refused client must hear no more, since it would take any
// packet for proof that it is in.
void Relay::onLogin(const PLoginKav_v5& login, const Client& from) {
  std::erase_if(sessions_, [&](const Session& session) { return session.client == from; });
  PLoginKavRes_v2 answer;
  answer.res = verdictOn(login, from);
  answer.serverTs = now_ms();
  // The session exists before the answer leaves, so it is ready for whatever the client sends on
  // hearing of its success.
  if (answer.res == 0) admit(login, from);
  send(from, answer);
}

// A refusal outranks the ticket check and holds on both ports. The expected ticket is made from
// this host, the channel and the user, so one issued for another relay, channel or user fails.
uint32_t Relay::verdictOn(const PLoginKav_v5& login, const Client& from) const {
  if (refusal() != 0) return refusal();
  const bool needsTicket = checksTickets_ && from.serverPort != kRelayEchoPort;
  return needsTicket && login.ticket != makeTicket(host(), login.cid, login.uid) ? kBadTicket : 0;
}

void Relay::admit(const PLoginKav_v5& login, const Client& from) {
  if (from.serverPort == kRelayEchoPort) {
    // An echo channel belongs to this session alone and does not come from the backbone, so users
    // with the same channel number do not meet in it.
    sessions_.emplace_back(*this, from, login, std::make_shared<RelayChannel>(/*echoes=*/true));
  } else {
    // The user has come back from another address.
    std::erase_if(sessions_,
                  [&](const Session& session) { return session.cid == login.cid && session.uid == login.uid; });
    // The lookup follows the erasure above. If the old session was the channel's last holder, the
    // channel is gone by now, and the user gets a new one without the old history.
    sessions_.emplace_back(*this, from, login, backbone_.channel(login.cid));
  }
  // Sessions share one timer. onInterval drops it when the list is empty, and the next admission
  // makes another.
  if (!timer_) timer_ = loop().create_timer([this] { onInterval(); }, kReportIntervalMs);
}

void Relay::onQuit(const PQuitKav& quit, const Client& from) {
  // The channel is not compared, but a quit from another address or for another user changes
  // nothing.
  std::erase_if(sessions_, [&](const Session& session) { return session.client == from && session.uid == quit.uid; });
}

void Relay::onEchoPing(const PPingET& ping, const Client& from) {
  PPongET pong;
  pong.seq = ping.seq;
  pong.ts = ping.ts;
  send(from, pong);
}

void Relay::onInterval() {
  // This check runs every 2000 ms and the limit is 10000, so a silent session goes about 10 to 12
  // seconds after its last packet. It comes first so that no report goes to a session that is
  // about to end.
  std::erase_if(sessions_, [](const Session& session) { return tick_ms() - session.lastHeard > kUserTimeoutMs; });
  for (Session& session : sessions_) {
    // take() is called even while reports are off, so that switching them on does not bring up
    // arrivals from earlier intervals.
    if (const auto audio = session.audioMeter.take(); audio && reports_) session.reportAudio(*audio);
    if (const auto video = session.videoMeter.take(); video && reports_ && session.isLive) session.reportVideo(*video);
  }
  if (sessions_.empty()) timer_.reset();
}

}  // namespace sorvan::standin
