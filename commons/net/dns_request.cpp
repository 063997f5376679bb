#include "commons/net/dns_request.h"

#include <cstring>
#include <mutex>
#include <new>
#include <utility>

#include <event2/dns.h>
#include <event2/event.h>

#include "commons/lifetime/c_handle.h"
#include "commons/log/log.h"
#include "commons/queue/run_guarded.h"

namespace sorvan {
namespace {

constexpr const char* kSystemConfiguration = "/etc/resolv.conf";

void free_name_server_state(evdns_base* servers) { evdns_base_free(servers, /*fail_requests=*/0); }
using name_server_state = c_handle<evdns_base, free_name_server_state>;

// libevent reports every name server that is silent, refusing or out of reach, by default on stderr, and no option
// stops that. Its resolver has a hook of its own, so the log callback that a host may have given libevent stays in
// place.
void keep_resolver_off_stderr() {
  static std::once_flag once;
  std::call_once(once, evdns_set_log_fn, [](int is_warning, const char* text) {
    if (is_warning != 0) log(LogLevel::debug, "evdns: %s", text);
  });
}

// Null without a server to ask, since libevent would let the question wait for one forever.
name_server_state make_name_server_state(event_base* base, const std::vector<ip::sockaddr_t>& name_servers) {
  keep_resolver_off_stderr();
  name_server_state servers(evdns_base_new(base, 0));
  if (!servers) return nullptr;
  // A configuration that is missing or names no server is no failure: the hosts file and the local server remain.
  if (name_servers.empty()) evdns_base_resolv_conf_parse(servers.get(), DNS_OPTIONS_ALL, kSystemConfiguration);
  for (const auto& server : name_servers) {
    evdns_base_nameserver_sockaddr_add(servers.get(), &server.any, server.length(), 0);
  }
  return evdns_base_count_nameservers(servers.get()) > 0 ? std::move(servers) : nullptr;
}

std::vector<std::string> address_texts(const addrinfo* results) {
  std::vector<std::string> texts;
  for (const addrinfo* result = results; result != nullptr; result = result->ai_next) {
    ip::sockaddr_t address;
    if (result->ai_addrlen > sizeof address) continue;
    std::memcpy(&address.v6, result->ai_addr, result->ai_addrlen);
    auto text = address.family() == AF_INET6 ? ip::to_string(address) : ip::address_to_string(address);
    if (ip::is_ip_address(text)) texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace

// libevent answers even a cancelled question, and needs the name-server state until it has. So this part keeps itself
// alive until then, with or without its request.
struct dns_request::state {
  std::shared_ptr<state> self;
  dns_callback done;
  name_server_state servers;
  evdns_getaddrinfo_request* question = nullptr;
  c_handle<event, event_free> finished;
  int error = 0;
  std::vector<std::string> addresses;
};

dns_request::dns_request(event_base* base, const std::vector<ip::sockaddr_t>& name_servers, const std::string& host,
                         const addrinfo& hints, dns_callback done) {
  const auto asking = std::make_shared<state>();
  asking->done = std::move(done);
  asking->finished.reset(event_new(base, -1, 0, on_finished, asking.get()));
  if (!asking->finished) throw std::bad_alloc();
  asking->servers = make_name_server_state(base, name_servers);
  state_ = asking->self = asking;

  if (asking->servers) {
    asking->question = evdns_getaddrinfo(asking->servers.get(), host.c_str(), nullptr, &hints, on_result, asking.get());
  } else {
    on_result(EVUTIL_EAI_FAIL, nullptr, asking.get());
  }
}

dns_request::~dns_request() {
  const auto asking = state_.lock();
  if (!asking) return;
  asking->done = nullptr;
  if (asking->question != nullptr) evdns_getaddrinfo_cancel(asking->question);
}

// Runs inside libevent's resolver, perhaps even inside the constructor, so the rest is left to the loop.
void dns_request::on_result(int error, addrinfo* results, void* argument) {
  auto& answered = *static_cast<state*>(argument);
  answered.question = nullptr;
  answered.error = error;
  if (error == 0) answered.addresses = address_texts(results);
  if (results != nullptr) evutil_freeaddrinfo(results);
  event_active(answered.finished.get(), EV_TIMEOUT, 0);
}

void dns_request::on_finished(int, short, void* argument) {
  const auto answered = std::move(static_cast<state*>(argument)->self);
  if (const dns_callback done = std::move(answered->done)) {
    run_guarded("dns_request", [&] { done(answered->error, answered->addresses); });
  }
}

}  // namespace sorvan
