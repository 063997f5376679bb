#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sorvan/network_info.h"

namespace sorvan::rtc::netob {

// As a vendor key or a version: the rule for those who have none of their own.
inline constexpr char kDefaultScope[] = "default";

// How rules name a network type. LAN has no name of its own.
constexpr const char* ruleNetworkName(int32_t type) {
  switch (type) {
    case kNetworkWifi: return "WIFI";
    case kNetwork2G: return "2G";
    case kNetwork3G: return "3G";
    case kNetwork4G: return "4G";
    default: return "NULL";
  }
}

// How to send audio in one band of loss. The fields are spelled like the keys of the configuration.
//
// In a table the first four fields are lists, such as "3G/4G". In a query each holds the one name that is looked for.
struct TacticRule {
  std::string verdon = kDefaultScope;   // vendor keys
  std::string version = kDefaultScope;  // of the SDK
  std::string local_net_type = ruleNetworkName(kNetworkUnknown);
  std::string peer_net_type = ruleNetworkName(kNetworkUnknown);
  std::string codec = "ZEMA";
  std::string ext{};         // why it was chosen; empty in a table
  int32_t lost_3rd_min = 0;  // percent, exclusive
  int32_t lost_3rd_max = 0;  // percent, inclusive
  int32_t frame_count = 1;
  int32_t frame_interleave = 0;
  int32_t silence_duration = 5;  // seconds for which the tactic is held
  int32_t min_jitter = 0;        // the least playout delay, in ms

  bool coversLoss(uint32_t percent) const {
    return static_cast<uint32_t>(lost_3rd_min) < percent && percent <= static_cast<uint32_t>(lost_3rd_max);
  }

  bool coversPeerNetwork(std::string_view name) const { return lists(peer_net_type, name); }

  bool covers(const TacticRule& query) const {
    return lists(verdon, query.verdon) && lists(version, query.version) &&
           lists(local_net_type, query.local_net_type) && coversPeerNetwork(query.peer_net_type);
  }

  // Whether the media library would notice no difference.
  bool soundsLike(const TacticRule& other) const {
    return codec == other.codec && frame_count == other.frame_count && frame_interleave == other.frame_interleave &&
           min_jitter == other.min_jitter;
  }

 private:
  static bool lists(std::string_view list, std::string_view name) { return list.find(name) != std::string_view::npos; }
};

}  // namespace sorvan::rtc::netob
