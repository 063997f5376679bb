#include "standins/services/server.h"

#include <algorithm>
#include <utility>

#include "commons/time/clock.h"

namespace sorvan::standin {

Server::Server(event_engine& loop, std::string host) : loop_(loop), host_(std::move(host)) {}

void Server::recover() {
  silent_ = false;
  refusal_ = 0;
}

void Server::setLink(Direction direction, const LinkConditions& conditions, uint32_t uid) {
  auto& link = way(direction).links[uid];
  if (!link) link = std::make_unique<LossyLink>(loop_);
  link->setConditions(conditions);
}

void Server::setLink(const LinkConditions& bothWays, uint32_t uid) {
  setLink(Direction::toServer, bothWays, uid);
  // With one seed the two directions would lose in step.
  LinkConditions back = bothWays;
  back.seed = ~bothWays.seed;
  setLink(Direction::toClient, back, uid);
}

void Server::clearHistory() {
  toServer_.history.clear();
  toClient_.history.clear();
}

void Server::send(const Client& to, const packet& message) { send(to, pack_to_string(message).value()); }

void Server::send(const Client& to, std::string_view bytes) {
  if (silent_) return;
  remember(toClient_, to, bytes);
  carry(toClient_, to, bytes, &Server::write);
}

void Server::listen(Transport transport, uint16_t port) {
  const auto receiver = [this, transport, port](const ip::sockaddr_t& from, std::string_view bytes) {
    carry(toServer_, {from, port, transport}, bytes, &Server::handle);
  };
  const ip::sockaddr_t address = ip::to_address(host_, port);
  if (transport == Transport::udp) {
    sockets_.try_emplace(port, loop_, address, receiver);
  } else {
    listeners_.try_emplace(port, loop_, address, receiver);
  }
}

void Server::carry(Way& way, const Client& client, std::string_view bytes, Arrive arrive) {
  if (std::any_of(way.dropRules.begin(), way.dropRules.end(), [&](const auto& drops) { return drops(bytes); })) return;
  if (LossyLink* link = linkOf(way, client)) {
    link->carry([this, arrive, client, copy = std::string(bytes)] { (this->*arrive)(client, copy); });
  } else {
    (this->*arrive)(client, bytes);
  }
}

LossyLink* Server::linkOf(const Way& way, const Client& client) const {
  if (way.links.empty() || client.transport == Transport::tcp) return nullptr;
  auto link = way.links.find(uidOf(client));
  if (link == way.links.end()) link = way.links.find(kEveryone);
  return link != way.links.end() ? link->second.get() : nullptr;
}

void Server::remember(Way& way, const Client& client, std::string_view bytes) const {
  if (keepsHistory_) way.history.push_back({std::string(bytes), client, tick_ms()});
}

void Server::handle(const Client& from, std::string_view bytes) {
  remember(toServer_, from, bytes);
  if (!silent_) serve(from, bytes);
}

void Server::serve(const Client& from, std::string_view bytes) {
  const uint16_t uri = unpacker(bytes, wire::kLengthSize + sizeof(Service)).pop_uint16();
  if (const auto handler = handlers_.find(uri); handler != handlers_.end()) handler->second(bytes, from);
}

void Server::write(const Client& to, std::string_view bytes) {
  if (to.transport == Transport::udp) {
    sockets_.at(to.serverPort).send(to.address, bytes);
  } else {
    listeners_.at(to.serverPort).send(to.address, bytes);
  }
}

}  // namespace sorvan::standin
