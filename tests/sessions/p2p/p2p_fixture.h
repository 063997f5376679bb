/*
 * Sets up a controller against a local ICE server and two scripted members, with the test playing
 * the part of the call. The usual order is directoryAnswers(), which makes the controller join the
 * ICE server, then introduction(), which tells it where the member is. The helpers read the peer
 * id and address from the latest join, so they follow the controller when it starts over. Sending
 * helpers settle before they return, so a test can check results at once.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "sessions/p2p/p2p_controller.h"
#include "sessions/packets/kavc_event.h"
#include "standins/services/local_service.h"
#include "tests/sessions/recording_listener.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_context.h"

namespace sorvan::test {

// Somebody at an address of its own, who answers every ping and otherwise sends what the test says.
class ScriptedMember : public standin::Server {
 public:
  static constexpr uint16_t kPort = 4000;

  ScriptedMember(event_engine& loop, std::string host) : Server(loop, std::move(host)) {
    listen(standin::Transport::udp, kPort);
    // The answer goes back to where the ping came from, with sender and receiver swapped. The
    // unchanged ts lets the controller measure the round trip.
    on<p_ping_peer2>([this](const p_ping_peer2& ping, const standin::Client& from) {
      p_pong_peer2 pong;
      static_cast<PeerProbeBody&>(pong) = {ping.resource, ping.toId, ping.fromId, ping.toUid, ping.fromUid, ping.ts};
      send(from, pong);
    });
  }

  address_info_v2 address() const { return {host(), {kPort}}; }
  // The whole delay is put on the way in, so one ping and its pong take ms together.
  void setRoundTrip(uint32_t ms) { setLink(standin::Direction::toServer, {.delayMs = ms}); }
};

// A peer-to-peer controller, an ICE server, the other member and a stranger. The call context stays idle, so that it
// makes no controller of its own, and the test emits what the call would.
class P2PFixture : public testing::Test, public sigslot::has_slots {
 protected:
  using State = RecordingListener::LinkState;

  static constexpr uint32_t kCid = 1234;
  static constexpr uint32_t kUid = 7;
  static constexpr uint32_t kPeer = 8;
  static constexpr char kPeerId[] = "peer-of-the-test";
  static constexpr char kResource[] = "0123456789-lobby";

  P2PFixture() {
    call.setChannelName("lobby");
    call.setCid(kCid);
    call.setUid(kUid);
    // The slots are connected before the controller exists, so nothing it emits from its
    // construction on is missed.
    signals.p2pOpen.connect(this, [this] { ++opens; });
    signals.p2pSwitch.connect(this, [this](uint16_t inUse) { switches.push_back(inUse); });
    signals.p2pStunStat.connect(this, [this](uint16_t code, const auto&...) { stunResults.push_back(code); });
    controller.emplace(call, listener);
  }

  standin::IceServer& ice() { return service.ice(); }

  void directoryAnswers(uint32_t cid = kCid) {
    signals.kavcEvent.emit({.cid = cid});
    settle();
  }

  void changeNetwork(int32_t from, int32_t to, bool ipv6OnlyChanged = false) {
    // The signal takes the flag first, unlike this helper.
    signals.networkChanged.emit(ipv6OnlyChanged, from, to);
    settle();
  }

  // The controller's latest join, which tells its peer id and its address.
  standin::Seen<p_join_ice3> ownJoin() {
    // Joins of other users are filtered out of a copy. If none is left, size() - 1 wraps round and
    // at() throws, so a test that forgets to let the controller join fails here.
    auto joins = ice().received<p_join_ice3>();
    std::erase_if(joins, [](const p_join_ice3& join) { return join.uid != kUid; });
    return joins.at(joins.size() - 1);
  }

  void sends(ScriptedMember& sender, const packet& message) {
    // Members write to the joined address at their own fixed port, whereas iceSends() answers the
    // exact client that the join came from.
    sender.send({ownJoin().client.address, ScriptedMember::kPort}, message);
    settle();
  }

  void iceSends(const packet& message) {
    ice().send(ownJoin().client, message);
    settle();
  }

  // An ICE packet that names this user.
  template <class Packet>
  Packet aboutUs() {
    Packet message;
    message.resource = kResource;
    message.peerId = ownJoin().peerId;
    message.uid = kUid;
    return message;
  }

  // "From" is this user and "to" is the member, the reverse of probe(), where the member is the
  // sender.
  p_start_stun3 introduction() {
    p_start_stun3 start;
    start.resource = kResource;
    start.fromId = ownJoin().peerId;
    start.fromUid = kUid;
    start.stunId = "secret-stun-id";
    start.toId = kPeerId;
    start.toUid = kPeer;
    start.toAddresses = {peer.address()};
    return start;
  }

  template <class Probe>
  Probe probe() {
    Probe message;
    static_cast<PeerProbeBody&>(message) = {kResource, kPeerId, ownJoin().peerId, kPeer, kUid, tick_ms()};
    return message;
  }

  void connect() {
    // The join must come first, because introduction() reads the peer id from it.
    directoryAnswers();
    iceSends(introduction());
  }

  int sendMessage() {
    broadcast_packet_t record;
    record.payload = "hello";
    const int result = controller->sendVendorData(record);
    settle();
    return result;
  }

  template <class Packet>
  static Packet fromPeer() {
    Packet message;
    message.uid = kPeer;
    message.payload = "from the peer";
    return message;
  }

  // Declared first, so it captures while the other members are built and is destroyed after them.
  LogCapture logged;
  TestLoop serverLoop;
  standin::LocalService service{serverLoop};
  ScriptedMember peer{serverLoop, service.block().address(100)};
  ScriptedMember stranger{serverLoop, service.block().address(101)};
  TestContext context{service.settings()};
  CallContext& call = context.startService();
  CallSignals& signals = call.signals();
  int opens = 0;
  std::vector<uint16_t> switches;
  std::vector<uint16_t> stunResults;
  RecordingListener listener;
  // Declared last, so it goes before the listener and the call it was given. It is optional
  // because the call's ids must be set first.
  std::optional<P2PController> controller;
};

}  // namespace sorvan::test
