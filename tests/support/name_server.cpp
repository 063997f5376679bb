/*
 * Answers DNS questions over UDP on loopback from a table of names, through libevent's evdns
 * server. The event loop hands each request to answer(), which notes the name asked for and then
 * drops, refuses or answers it according to the mood and the table.
 */
#include "tests/support/name_server.h"

#include <cctype>
#include <cerrno>
#include <system_error>

#include <event2/dns.h>
#include <event2/dns_struct.h>

#include "commons/event/event_engine.h"

namespace sorvan::test {
namespace {

constexpr int kTimeToLive = 60;

// Resolvers mix the case of their questions, as a defence against forged answers.
std::string lowerCase(std::string text) {
  for (char& letter : text) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  return text;
}

void addRecord(evdns_server_request* request, const evdns_server_question& question, const ip::sockaddr_t& address) {
  // An address of the other family is left out, so a name with only IPv4 texts answers an AAAA
  // question with success and no records, not with NOTEXIST.
  if (question.type == EVDNS_TYPE_A && address.family() == AF_INET) {
    evdns_server_request_add_a_reply(request, question.name, 1, &address.v4.sin_addr, kTimeToLive);
  } else if (question.type == EVDNS_TYPE_AAAA && address.family() == AF_INET6) {
    evdns_server_request_add_aaaa_reply(request, question.name, 1, &address.v6.sin6_addr, kTimeToLive);
  }
}

}  // namespace

NameServer::NameServer(event_engine& loop) : address_(ip::to_address("127.0.0.1", 0)) {
  const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  socklen_t length = address_.length();
  // Port 0 lets the kernel pick a free one; getsockname() writes it back, so address() gives the
  // real port.
  if (bind(descriptor, &address_.any, length) != 0 || getsockname(descriptor, &address_.any, &length) != 0) {
    throw std::system_error(errno, std::generic_category(), "no socket for the name server");
  }
  port_ = evdns_add_server_port_with_base(
      loop.base(), descriptor, 0,
      [](evdns_server_request* request, void* self) { static_cast<NameServer*>(self)->answer(request); }, this);
}

NameServer::~NameServer() { evdns_close_server_port(port_); }

void NameServer::answer(evdns_server_request* request) {
  const evdns_server_question& question = *request->questions[0];
  // Noted before the mood is looked at, so questions() also holds names that got no answer.
  const auto known = names_.find(questions_.emplace_back(lowerCase(question.name)));
  if (mood_ == Mood::silent) {
    evdns_server_request_drop(request);
  } else if (mood_ == Mood::refusing) {
    evdns_server_request_respond(request, DNS_ERR_REFUSED);
  } else if (known == names_.end()) {
    evdns_server_request_respond(request, DNS_ERR_NOTEXIST);
  } else {
    for (const auto& text : known->second) addRecord(request, question, ip::to_address(text, 0));
    evdns_server_request_respond(request, DNS_ERR_NONE);
  }
}

}  // namespace sorvan::test
