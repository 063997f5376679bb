/*
 * Builds the configuration of the observer from JSON, on top of defaults. The scalar settings are
 * read first, then the three rule tables in the order of kTables, each replacing its built-in
 * counterpart as a whole. Reading stops at the first table that is not an array, so a document can
 * replace the earlier tables and leave the later ones as they were.
 */
#include "media/quality/observer/tactics_config.h"

#include "commons/log/log.h"
#include "commons/util/c_string.h"
#include "sorvan/json_wrapper.h"

namespace sorvan::rtc::netob {
namespace {

// Ties a key to the member it fills, so that one loop can read all tables.
struct Table {
  const char* key;
  const char* nameWhenMissing;  // in the log
  const char* nameOfRule;       // in the log
  std::vector<TacticRule> TacticsConfig::*rules;
};

// The order has an effect: without "dravelVideo", a "dravelPoorDev" in the same document is not
// read either.
constexpr Table kTables[] = {
    {"dravel", "dravel", "dravel", &TacticsConfig::audioRules},
    {"dravelVideo", "dravelVideo", "dravvelVideo", &TacticsConfig::videoRules},
    {"dravelPoorDev", "dravelBad", "dravvelPoorDev", &TacticsConfig::poorDeviceRules},
};

// Absent keys become empty or 0, not the defaults of TacticRule, such as codec "ZEMA" or 5
// seconds. A rule without lost_3rd_max has an upper end of 0 and so covers no loss, and an absent
// list matches no name that isn't empty.
TacticRule readRule(const JsonWrapper& json) {
  return {.verdon = json.getStringValue("verdon", ""),
          .version = json.getStringValue("version", ""),
          .local_net_type = json.getStringValue("local_net_type", ""),
          .peer_net_type = json.getStringValue("peer_net_type", ""),
          .codec = json.getStringValue("codec", ""),
          .lost_3rd_min = json.getIntValue("lost_3rd_min", 0),
          .lost_3rd_max = json.getIntValue("lost_3rd_max", 0),
          .frame_count = json.getIntValue("frame_count", 0),
          .frame_interleave = json.getIntValue("frame_interleave", 0),
          .silence_duration = json.getIntValue("silence_duration", 0),
          .min_jitter = json.getIntValue("min_jitter", 0)};
}

void logRule(const Table& table, const TacticRule& rule) {
  log(LogLevel::debug,
      "[tactics] %s, verdon:%s version:%s localnet:%s peerNet:%s lostMin:%u lostMax:%u, codec:%s frameCount:%u"
      "             frameInterleave:%u duration:%u jitter:%u",
      table.nameOfRule, rule.verdon.c_str(), rule.version.c_str(), rule.local_net_type.c_str(),
      rule.peer_net_type.c_str(), rule.lost_3rd_min, rule.lost_3rd_max, rule.codec.c_str(), rule.frame_count,
      rule.frame_interleave, rule.silence_duration, rule.min_jitter);
}

std::vector<TacticRule> readRules(const Table& table, const JsonWrapper& array) {
  std::vector<TacticRule> rules;
  for (JsonWrapper element = array.firstChild(); element.isValid(); element = element.next()) {
    // Checked before adding, so exactly kMaxRules rules fit and the warning appears only if there
    // is one more.
    if (rules.size() == TacticsConfig::kMaxRules) {
      log(LogLevel::warning, "[tactics] %s is cut to %zu rules", table.key, rules.size());
      break;
    }
    logRule(table, rules.emplace_back(readRule(element)));
  }
  return rules;
}

void readTables(const JsonWrapper& json, TacticsConfig& config) {
  for (const Table& table : kTables) {
    // Refers to the member itself, which still holds the built-in rules here; their number is what
    // the message below gives when the key is no array.
    std::vector<TacticRule>& rules = config.*table.rules;
    if (!json.isArray(table.key)) {
      log(LogLevel::info, "[tactics] parse config for %s error for tactics size:%zu", table.nameWhenMissing,
          rules.size());
      return;
    }
    // An empty array counts as present and leaves the table without rules.
    rules = readRules(table, json.getArray(table.key));
  }
  log(LogLevel::info, "[tactics] parse config done: %zu %zu  %zu", config.audioRules.size(), config.videoRules.size(),
      config.poorDeviceRules.size());
}

}  // namespace

TacticsConfig readTacticsConfig(const JsonWrapper& json) {
  TacticsConfig config;
  DualLinkConfig& dual = config.dualLink;
  json.getStringValue("version", &config.version);
  // The current value doubles as the fallback, which keeps the defaults in DualLinkConfig alone.
  dual.allowed = json.getBooleanValue("allowDualLink", dual.allowed);
  dual.goodLoss = json.getIntValue("goodDaulLink", dual.goodLoss);
  dual.badLoss = json.getIntValue("badDUalLink", dual.badLoss);
  // No device has been judged yet when a call reads its configuration.
  log(LogLevel::info, "[tactics] version:%s allowDualLink:%s poorDevice:0", config.version.c_str(),
      bool_text(dual.allowed));
  readTables(json, config);
  return config;
}

}  // namespace sorvan::rtc::netob
