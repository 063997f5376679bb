#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commons/packet/packet.h"
#include "standins/services/lossy_link.h"
#include "standins/services/socket.h"

namespace sorvan::standin {

enum class Transport { udp, tcp };
enum class Direction { toServer, toClient };

// The other end of an exchange, and the way back to it.
struct Client {
  ip::sockaddr_t address;
  uint16_t serverPort = 0;
  Transport transport = Transport::udp;

  bool operator==(const Client&) const = default;
};

// A packet of a server's history.
template <class Packet>
struct Seen : Packet {
  Seen(Packet message, const Client& other, uint64_t at) : Packet(std::move(message)), client(other), tick(at) {}

  Client client;
  uint64_t tick;
};

// `bytes` as a Packet, when they are a whole one of that class.
template <class Packet>
std::optional<Packet> readAs(std::string_view bytes) {
  unpacker header(bytes, wire::kLengthSize);
  if (header.pop<Service>() != Packet::kService || header.pop_uint16() != Packet::kUri) return std::nullopt;
  return unpack<Packet>(bytes);
}

// What the stand-in servers share: sockets, a history, and ways to misbehave. A server belongs to its loop's thread.
class Server {
 public:
  static constexpr uint32_t kEveryone = 0;

  virtual ~Server() = default;

  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  const std::string& host() const { return host_; }

  // Neither acts nor sends. What arrives still enters the history.
  void goSilent() { silent_ = true; }
  // Answers whoever wants in with the protocol's error `code`.
  void refuse(uint32_t code) { refusal_ = code; }
  // Ends both.
  void recover();

  // For datagrams only, so a total loss leaves a server that answers over TCP alone. A user's own conditions hold in
  // place of everyone's, from the moment that the server knows the user.
  void setLink(Direction direction, const LinkConditions& conditions, uint32_t uid = kEveryone);
  void setLink(const LinkConditions& bothWays, uint32_t uid = kEveryone);

  // Loses just the packets that `chosen` picks.
  template <class Packet>
  void dropIf(Direction direction, std::function<bool(const Packet&)> chosen) {
    way(direction).dropRules.emplace_back([chosen](std::string_view bytes) {
      const auto message = readAs<Packet>(bytes);
      return message && chosen(*message);
    });
  }

  // What came through the link to the server, and what the server put on it; oldest first.
  template <class Packet>
  std::vector<Seen<Packet>> received() const {
    return select<Packet>(toServer_.history);
  }
  template <class Packet>
  std::vector<Seen<Packet>> sent() const {
    return select<Packet>(toClient_.history);
  }

  void clearHistory();
  // On at first. A long run switches it off, since the history grows with every packet.
  void keepHistory(bool keep) { keepsHistory_ = keep; }

  void send(const Client& to, const packet& message);
  void send(const Client& to, std::string_view bytes);

 protected:
  struct Entry {
    std::string bytes;
    Client client;
    uint64_t tick;
  };

  Server(event_engine& loop, std::string host);

  void listen(Transport transport, uint16_t port);

  template <class Packet>
  void on(std::function<void(const Packet&, const Client&)> handler) {
    handlers_[Packet::kUri] = [handler = std::move(handler)](std::string_view bytes, const Client& from) {
      if (const auto message = readAs<Packet>(bytes)) handler(*message, from);
    };
  }

  template <class Owner, class Packet>
  void on(void (Owner::*handler)(const Packet&, const Client&)) {
    on<Packet>(std::bind_front(handler, static_cast<Owner*>(this)));
  }

  // Calls the handler of the packet's uri. A protocol without uris overrides this, and reads its history raw.
  virtual void serve(const Client& from, std::string_view bytes);
  const std::vector<Entry>& arrivals() const { return toServer_.history; }

  // kEveryone for a stranger.
  virtual uint32_t uidOf(const Client& /*client*/) const { return kEveryone; }

  event_engine& loop() const { return loop_; }
  // 0 unless the server refuses.
  uint32_t refusal() const { return refusal_; }

 private:
  struct Way {
    std::map<uint32_t, std::unique_ptr<LossyLink>> links;  // by uid
    std::vector<std::function<bool(std::string_view)>> dropRules;
    std::vector<Entry> history;
  };

  using Arrive = void (Server::*)(const Client&, std::string_view);

  template <class Packet>
  static std::vector<Seen<Packet>> select(const std::vector<Entry>& history) {
    std::vector<Seen<Packet>> selected;
    for (const Entry& entry : history) {
      if (auto message = readAs<Packet>(entry.bytes))
        selected.emplace_back(*std::move(message), entry.client, entry.tick);
    }
    return selected;
  }

  Way& way(Direction direction) { return direction == Direction::toServer ? toServer_ : toClient_; }
  void carry(Way& way, const Client& client, std::string_view bytes, Arrive arrive);
  LossyLink* linkOf(const Way& way, const Client& client) const;
  void remember(Way& way, const Client& client, std::string_view bytes) const;
  void handle(const Client& from, std::string_view bytes);
  void write(const Client& to, std::string_view bytes);

  event_engine& loop_;
  std::string host_;
  bool silent_ = false;
  uint32_t refusal_ = 0;
  bool keepsHistory_ = true;
  Way toServer_;
  Way toClient_;
  std::map<uint16_t, std::function<void(std::string_view, const Client&)>> handlers_;  // by uri
  std::map<uint16_t, DatagramSocket> sockets_;                                         // by port
  std::map<uint16_t, StreamListener> listeners_;                                       // by port
};

}  // namespace sorvan::standin
