/*
 * Holds encoded policy files in memory under their full request target. Encoding happens once, on
 * publishing, so a request is only a map lookup.
 */
#include "standins/services/policy_server.h"

#include <utility>

#include "report/policy/policy_document.h"
#include "report/schema/cache_document_types.h"
#include "report/schema/record_codec.h"

namespace sorvan::standin {

PolicyServer::PolicyServer(event_engine& loop, std::string host, uint8_t scramble)
    : WebServer(loop, std::move(host)), scramble_(scramble) {}

void PolicyServer::publish(const std::string& path, const std::string& json) {
  // Publishing a path again replaces its file for later requests.
  files_["/profile/policy/" + path] = policyFile(json, scramble_);
}

// The target must match a key exactly; anything else yields nullopt.
std::optional<std::string> PolicyServer::serve(const std::string& target) {
  const auto found = files_.find(target);
  return found == files_.end() ? std::nullopt : std::optional(found->second);
}

std::string policyFile(const std::string& json, uint8_t scramble) {
  rtc::cache::PolicyDocument document;
  document.__set_version(1);
  document.__set_params(encodeParams(json, scramble));
  return encodeRecord(document);
}

}  // namespace sorvan::standin
