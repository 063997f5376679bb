#pragma once

#include <array>

#include "sessions/packets/directory_packets.h"
#include "standins/services/server.h"

namespace sorvan::standin {

// Gives channels and users their ids, and names its relays, always in the same order. It takes any key.
class Directory : public Server {
 public:
  // Each over UDP and TCP.
  static constexpr std::array<uint16_t, 3> kPorts = {8000, 1080, 25000};
  // Every request for uid 0 gets the next one from here.
  static constexpr uint32_t kFirstAssignedUid = 100001;

  Directory(event_engine& loop, std::string host, std::vector<std::string> relayHosts);

  // The same at every directory.
  static uint32_t cidOf(const std::string& channelName);

  // The answers of the IPv4 versions leave the IPv6 ones out.
  void setRelays(std::vector<std::string> hosts) { relayHosts_ = std::move(hosts); }
  void setCountry(std::string country) { country_ = std::move(country); }
  // As refuse(), but only for this key, and for good.
  void refuseKey(const std::string& key, uint32_t code) { refusedKeys_[key] = code; }

 private:
  template <class Request, class Answer>
  void listRelays(const Request& request, const Client& from);
  template <class Request, class Answer>
  void createChannel(const Request& request, const Client& from);
  uint32_t verdictOn(const std::string& key) const;

  std::vector<std::string> relayHosts_;
  std::string country_ = "ZZ";
  std::map<std::string, uint32_t> refusedKeys_;
  uint32_t nextUid_ = kFirstAssignedUid;
};

}  // namespace sorvan::standin
