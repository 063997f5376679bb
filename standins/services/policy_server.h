#pragma once

#include "standins/services/web_server.h"

namespace sorvan::standin {

// Serves policy files. It starts with none, which gives an engine the empty policy.
class PolicyServer final : public WebServer {
 public:
  PolicyServer(event_engine& loop, std::string host, uint8_t scramble);

  // `path` is such as "global/default.tpf".
  void publish(const std::string& path, const std::string& json);

 private:
  std::optional<std::string> serve(const std::string& target) override;

  uint8_t scramble_;
  std::map<std::string, std::string> files_;  // by target
};

// The bytes of a policy file that carries `json`.
std::string policyFile(const std::string& json, uint8_t scramble);

}  // namespace sorvan::standin
