#pragma once

#include <set>
#include <utility>

#include "standins/services/web_server.h"

namespace sorvan::standin {

// Both the recording service, which names itself as every channel's server, and that server. It takes any key and
// records nothing: a channel's status is 1 from a start to a stop, and otherwise 0.
class RecordingServer final : public WebServer {
 public:
  RecordingServer(event_engine& loop, std::string host) : WebServer(loop, std::move(host)) {}

  bool isRecording(const std::string& channel) const { return channels_.contains(channel); }

 private:
  std::optional<std::string> serve(const std::string& target) override;

  std::set<std::string> channels_;
};

}  // namespace sorvan::standin
