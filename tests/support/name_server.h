#pragma once

#include <map>
#include <string>
#include <vector>

#include "commons/net/ip_address.h"

struct evdns_server_port;
struct evdns_server_request;

namespace sorvan {
class event_engine;
}

namespace sorvan::test {

// A name server on a free loopback port, served by `loop`. A name that was not added does not exist.
class NameServer {
 public:
  explicit NameServer(event_engine& loop);
  ~NameServer();

  NameServer(const NameServer&) = delete;
  NameServer& operator=(const NameServer&) = delete;

  const ip::sockaddr_t& address() const { return address_; }

  // In lower case, with IPv4 and IPv6 texts in the order of the answer.
  void add(const std::string& name, std::vector<std::string> addresses) { names_[name] = std::move(addresses); }
  void goSilent() { mood_ = Mood::silent; }
  void refuse() { mood_ = Mood::refusing; }

  // The names asked for so far, in lower case.
  const std::vector<std::string>& questions() const { return questions_; }

 private:
  enum class Mood { answering, silent, refusing };

  void answer(evdns_server_request* request);

  ip::sockaddr_t address_;
  evdns_server_port* port_;
  Mood mood_ = Mood::answering;
  std::map<std::string, std::vector<std::string>> names_;
  std::vector<std::string> questions_;
};

}  // namespace sorvan::test
