#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/quality/observer/builtin_rules.h"
#include "sorvan/json_fwd.h"

namespace sorvan::rtc::netob {

// Losses are in percent.
struct DualLinkConfig {
  bool allowed = true;
  int32_t goodLoss = 20;  // a link that stays below this needs no second one
  int32_t badLoss = 40;   // from here on it does
};

struct TacticsConfig {
  // A longer table is cut: the document may come from the network, and two bytes of it are enough to make a rule.
  static constexpr size_t kMaxRules = 1024;

  std::string version = "20150101-0000";
  DualLinkConfig dualLink;
  std::vector<TacticRule> audioRules = builtinAudioRules();
  std::vector<TacticRule> videoRules = builtinVideoRules();
  std::vector<TacticRule> poorDeviceRules = builtinPoorDeviceRules();
};

// Reads the value of "rtc.netob", whatever it holds. The tables are read in the order above, and from the first that is
// missing on the built-in ones stand.
TacticsConfig readTacticsConfig(const JsonWrapper& json);

}  // namespace sorvan::rtc::netob
