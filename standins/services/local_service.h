#pragma once

#include <deque>
#include <map>
#include <string>

#include "engine/context/settings.h"
#include "standins/services/directory.h"
#include "standins/services/ice_server.h"
#include "standins/services/loopback_block.h"
#include "standins/services/policy_server.h"
#include "standins/services/recording_server.h"
#include "standins/services/relay.h"
#include "standins/services/report_server.h"

namespace sorvan::standin {

// Up to nine of each.
struct ServerCounts {
  int directories = 1;
  int relays = 2;
};

// Everything that an engine talks to, on loopback addresses of its own. It belongs to its loop's thread.
class LocalService {
 public:
  explicit LocalService(event_engine& loop, ServerCounts counts = {});

  Directory& directory(size_t index = 0) { return directories_.at(index); }
  // In the order in which the directories name them.
  Relay& relay(size_t index = 0) { return relays_.at(index); }
  std::deque<Relay>& relays() { return relays_; }
  IceServer& ice() { return ice_; }
  ReportServer& report() { return report_; }
  PolicyServer& policy() { return policy_; }
  RecordingServer& recording() { return recording_; }

  // For the servers of one's own, the hosts from 100 up are free.
  const LoopbackBlock& block() const { return block_; }

  void keepHistory(bool keep);

  // What leads an engine here and nowhere else: as a record, and as the SORVAN_* variables.
  Settings settings() const;
  std::map<std::string, std::string> environment() const;
  // Sets those variables in this process. No other thread may be reading the environment.
  void exportEnvironment() const;

 private:
  LoopbackBlock block_;
  RelayBackbone backbone_;
  std::deque<Relay> relays_;
  std::deque<Directory> directories_;
  IceServer ice_;
  ReportServer report_;
  PolicyServer policy_;
  RecordingServer recording_;
};

}  // namespace sorvan::standin
