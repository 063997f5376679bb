#pragma once

#include <list>

#include "sessions/packets/relay_report_packets.h"
#include "standins/services/relay_channel.h"
#include "standins/services/server.h"
#include "standins/services/ticket.h"

namespace sorvan::standin {

// Carries calls on kRelayPort. On kRelayEchoPort it needs no ticket, and sends each user's media straight back.
class Relay : public Server {
 public:
  static constexpr uint32_t kBadTicket = 2;  // as a login's result
  static constexpr uint64_t kReportIntervalMs = 2000;
  static constexpr uint64_t kUserTimeoutMs = 10000;

  Relay(event_engine& loop, std::string host, RelayBackbone& backbone);
  ~Relay() override;

  bool hasUser(uint32_t uid) const;
  size_t userCount() const;

  // Forgets every user without a word, as a crash would.
  void restart();

  // For clients that were configured with this relay, and so have no ticket.
  void acceptAnyTicket() { checksTickets_ = false; }

  // While on, as at first, each interval tells those who sent audio, and live broadcasters, how their media arrived.
  void setReporting(bool on) { reports_ = on; }

  // These send nothing when the user is not logged in here.
  void sendToUser(uint32_t uid, const packet& message);
  void sendTestCommand(uint32_t uid, const std::string& parameters);
  void sendPresenterReport(uint32_t uid, const PresenterEntry& entry);

  // The reports, and the control packets, that arrived inside other packets.
  template <class Packet>
  std::vector<Packet> receivedInside() const {
    std::vector<Packet> found;
    const auto search = [&](const auto& envelopes) {
      for (const auto& envelope : envelopes) {
        if (auto message = readAs<Packet>(envelope.payload)) found.push_back(*std::move(message));
      }
    };
    search(received<PUserReport>());
    search(received<PBroadcastPacket>());
    search(received<PBroadcastPacket3>());
    return found;
  }

 private:
  struct Session;

  uint32_t uidOf(const Client& client) const override;

  // Binds a handler for a packet that counts only from a client that has logged in.
  template <class Packet, class Handler>
  void onSession(Handler handler);
  void bindMedia();

  void onLogin(const PLoginKav_v5& login, const Client& from);
  uint32_t verdictOn(const PLoginKav_v5& login, const Client& from) const;
  void admit(const PLoginKav_v5& login, const Client& from);
  void onQuit(const PQuitKav& quit, const Client& from);
  void onEchoPing(const PPingET& ping, const Client& from);
  void onInterval();

  RelayBackbone& backbone_;
  std::list<Session> sessions_;
  bool checksTickets_ = true;
  bool reports_ = true;
  std::unique_ptr<event_timer> timer_;  // while there are sessions
};

}  // namespace sorvan::standin
