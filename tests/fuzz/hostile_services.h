#pragma once

#include <string>
#include <string_view>

#include "engine/context/settings.h"
#include "standins/services/directory.h"
#include "standins/services/ice_server.h"
#include "standins/services/relay.h"
#include "standins/services/report_server.h"
#include "tests/fuzz/script.h"
#include "tests/fuzz/tcp_server.h"
#include "tests/support/manual_time.h"

namespace sorvan::test::fuzz {

// A stand-in server that does its job, and says whatever else it is given to say.
template <class Server>
class Hijacked : public Server {
 public:
  using Server::Server;

  void setSilent(bool silent) {
    isSilent_ = silent;
    silent ? this->goSilent() : this->recover();
  }

  // The sender of the latest datagram; a blank one when there was none.
  standin::Client lastClient() const {
    for (auto entry = this->arrivals().rbegin(); entry != this->arrivals().rend(); ++entry) {
      if (entry->client.transport == standin::Transport::udp) return entry->client;
    }
    return {};
  }

  // Returns where the datagram went.
  ip::sockaddr_t say(std::string_view datagram) {
    const standin::Client client = lastClient();
    this->recover();
    if (client.serverPort != 0) this->send(client, datagram);
    setSilent(isSilent_);
    return client.address;
  }

 private:
  bool isSilent_ = false;
};

// All that an engine can hear from the network.
class HostileServices {
 public:
  // For IPv6, the directory and the first relay have an address of that family.
  explicit HostileServices(bool ipv6);

  Settings settings() const;
  // Ignores the actions that are not the network's.
  void perform(Action action, const std::string& bytes);

 private:
  void fromPeer(std::string_view datagram);
  void answerWebRequest(const std::string& body);
  void silence(uint8_t servers);
  std::string broadcastOf(const std::string& control);

  TestLoop loop_;
  standin::RelayBackbone backbone_;
  Hijacked<standin::Relay> relay_;
  Hijacked<standin::Relay> secondRelay_;
  Hijacked<standin::Directory> directory_;
  Hijacked<standin::IceServer> ice_;
  Hijacked<standin::ReportServer> report_;
  standin::DatagramSocket peer_;
  standin::DatagramSocket stranger_;
  TcpServer tcp_;
  ip::sockaddr_t lastTarget_;
  uint16_t broadcasts_ = 0;
};

}  // namespace sorvan::test::fuzz
