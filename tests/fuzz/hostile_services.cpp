#include "tests/fuzz/hostile_services.h"

#include "media/packets/control_packets.h"
#include "sessions/packets/media_packets.h"
#include "sessions/packets/relay_packets.h"
#include "standins/services/policy_server.h"
#include "tests/fuzz/packed.h"
#include "tests/fuzz/stage.h"

namespace sorvan::test::fuzz {
namespace {

constexpr char kIpv6Host[] = "::1";
constexpr char kDirectoryHost[] = "127.0.0.10";
constexpr char kIceHost[] = "127.0.0.21";
constexpr char kReportHost[] = "127.0.0.31";
constexpr char kStrangerHost[] = "127.0.0.66";

void ignore(const ip::sockaddr_t& /*from*/, std::string_view /*bytes*/) {}

template <class Packet>
std::string inEnvelope(const std::string& payload) {
  return packed<Packet>(EnvelopeBody{.uid = kPeerUid, .payload = payload});
}

std::string netObOf(const std::string& observation) {
  return packed<PNetOb>([&](PNetOb& message) { message.payload = observation; });
}

}  // namespace

// The directory is given the relays' hosts, so the relays must be constructed first; the order of
// the members in the class sees to that.
HostileServices::HostileServices(bool ipv6)
    : relay_(loop_, ipv6 ? kIpv6Host : kRelayHost, backbone_),
      secondRelay_(loop_, kSecondRelayHost, backbone_),
      directory_(loop_, ipv6 ? kIpv6Host : kDirectoryHost, {relay_.host(), secondRelay_.host()}),
      ice_(loop_, kIceHost),
      report_(loop_, kReportHost),
      peer_(loop_, ip::to_address(kPeerHost, kPeerPort), ignore),
      stranger_(loop_, ip::to_address(kStrangerHost, 0), ignore),
      tcp_(ip::to_address(kTcpHost, kTcpPort)) {
  relay_.acceptAnyTicket();
  secondRelay_.acceptAnyTicket();
}

Settings HostileServices::settings() const {
  // Policies and recording share one TCP server, so the order of the script's answers decides
  // which request gets which.
  return {.directoryAddresses = {directory_.host()},
          .iceAddresses = {kIceHost},
          .reportAddresses = {kReportHost},
          .reportWebHost = "localhost",
          .policy = {.address = kTcpHost, .port = kTcpPort},
          .policyScramble = kScramble,
          .recording = {.address = kTcpHost, .port = kTcpPort}};
}

void HostileServices::perform(Action action, const std::string& bytes) {
  switch (action) {
    case Action::fromDirectory: lastTarget_ = directory_.say(bytes); break;
    case Action::fromRelay: lastTarget_ = relay_.say(bytes); break;
    case Action::fromSecondRelay: lastTarget_ = secondRelay_.say(bytes); break;
    case Action::fromIce: lastTarget_ = ice_.say(bytes); break;
    case Action::fromReportServer: lastTarget_ = report_.say(bytes); break;
    case Action::fromPeer: fromPeer(bytes); break;
    case Action::fromStranger: stranger_.send(lastTarget_, bytes); break;
    // Unlike fromRelay, this and the other wrapped relay messages leave lastTarget_ as it was.
    case Action::control: relay_.say(broadcastOf(bytes)); break;
    case Action::legacyControl: relay_.say(inEnvelope<PBroadcastPacket>(bytes)); break;
    case Action::directControl: fromPeer(broadcastOf(bytes)); break;
    case Action::observation: relay_.say(broadcastOf(netObOf(bytes))); break;
    case Action::testCommand: relay_.say(inEnvelope<PTestCommand>(bytes)); break;
    case Action::stream: tcp_.write(bytes); break;
    case Action::hangUp: tcp_.hangUp(); break;
    case Action::webBody: answerWebRequest(bytes); break;
    case Action::policyJson: answerWebRequest(standin::policyFile(bytes, kScramble)); break;
    // Empty bytes read as the string's terminator, 0, which brings all the servers back.
    case Action::silence: silence(bytes[0]); break;
    default: break;
  }
}

// The direct path shares its socket with the talk to the ICE servers.
void HostileServices::fromPeer(std::string_view datagram) {
  // Blank until the ICE server has had a datagram from the engine.
  lastTarget_ = ice_.lastClient().address;
  peer_.send(lastTarget_, datagram);
}

void HostileServices::answerWebRequest(const std::string& body) {
  tcp_.write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  tcp_.hangUp();
}

// Sets the whole state anew: a server whose bit is missing recovers, even if an earlier step
// silenced it.
void HostileServices::silence(uint8_t servers) {
  directory_.setSilent((servers & Servers::kDirectory) != 0);
  relay_.setSilent((servers & Servers::kRelays) != 0);
  secondRelay_.setSilent((servers & Servers::kRelays) != 0);
  ice_.setSilent((servers & Servers::kIce) != 0);
  report_.setSilent((servers & Servers::kReport) != 0);
}

// Broadcasts by relay and by peer share one count that starts at 1, so neighbours differ in number
// whichever way they go. After 65535 comes 0.
std::string HostileServices::broadcastOf(const std::string& control) {
  return packed<PBroadcastPacket3>(SequencedBody{.uid = kPeerUid, .seq = ++broadcasts_, .payload = control});
}

}  // namespace sorvan::test::fuzz
