#include "commons/net/dns_resolver.h"

#include <utility>

#include "commons/net/dns_request.h"

namespace sorvan {

struct dns_resolver::lookup {
  const void* owner = nullptr;
  dns_callback done;
  std::vector<std::unique_ptr<dns_request>> requests;
};

dns_resolver::dns_resolver(std::vector<ip::sockaddr_t> name_servers) : name_servers_(std::move(name_servers)) {}

dns_resolver::~dns_resolver() {
  while (!lookups_.empty()) forget(lookups_.begin()->first);
}

void dns_resolver::resolve(const void* owner, dns_callback done, event_base* base, const std::string& host, int family,
                           int socket_type, int protocol, int flags) {
  auto& pending = lookups_[owner];
  if (!pending) pending = std::make_shared<lookup>(lookup{.owner = owner, .done = std::move(done)});

  const addrinfo hints{.ai_flags = flags, .ai_family = family, .ai_socktype = socket_type, .ai_protocol = protocol};
  pending->requests.push_back(std::make_unique<dns_request>(
      base, name_servers_, host, hints,
      [this, &answered = *pending](int error, const auto& addresses) { on_resolved(answered, error, addresses); }));
}

void dns_resolver::on_resolved(lookup& answered, int error, const std::vector<std::string>& addresses) {
  const dns_callback done = std::move(answered.done);
  forget(answered.owner);
  if (done) done(error, addresses);
}

void dns_resolver::forget(const void* owner) {
  // Out of the table first: what the callback holds may come back here when it is destroyed.
  const auto forgotten = lookups_.extract(owner);
}

dns_request_handle::dns_request_handle(dns_resolver& resolver, const void* owner) : resolver_(resolver) {
  if (const auto found = resolver.lookups_.find(owner); found != resolver.lookups_.end()) lookup_ = found->second;
}

void dns_request_handle::cancel() {
  if (const auto pending = lookup_.lock()) resolver_.forget(pending->owner);
}

}  // namespace sorvan
