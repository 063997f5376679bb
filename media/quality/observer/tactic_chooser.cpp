/*
 * Picks an audio rule for a loss and a query, and passes it to the media library if it sounds
 * different from the current one. Conditions of the call, read afresh at each choice, select one
 * table, and the first rule that fits there wins. The chosen rule becomes current and is held for
 * its duration, which isHeld reports; applyTactic itself does not check this, so callers ask
 * first.
 */
#include "media/quality/observer/tactic_chooser.h"

#include <algorithm>
#include <utility>

#include "commons/log/log.h"
#include "commons/time/clock.h"
#include "commons/util/format.h"

namespace sorvan::rtc::netob {
namespace {

// The bands of a table cover these losses, in percent.
constexpr uint32_t kLeastLoss = 1;
constexpr uint32_t kGreatestLoss = 99;

constexpr int32_t kLeastPlayoutDelayMs = 100;

// All that a browser can play.
TacticRule forWebPeer(TacticRule rule) {
  rule.codec = "OPUS";
  rule.frame_count = 1;
  rule.frame_interleave = 0;
  rule.min_jitter = kLeastPlayoutDelayMs;
  rule.ext = "webModePeer";
  return rule;
}

// Earlier rules take precedence, so the order of a table matters. The copy leaves the table's own
// rule unmarked.
std::optional<TacticRule> firstOf(const std::vector<TacticRule>& rules, const auto& fits, const char* mode) {
  const auto found = std::find_if(rules.begin(), rules.end(), fits);
  if (found == rules.end()) return std::nullopt;
  TacticRule rule = *found;
  rule.ext = mode;
  return rule;
}

}  // namespace

TacticChooser::TacticChooser(const TacticsConfig& config, const CallConditions& conditions, Call call)
    : config_(config), conditions_(conditions), call_(std::move(call)) {}

// The comparison is strict although bands include their upper end: with a maximum of 10, a loss of
// 9 is held and one of 10 is not. A loss below the band does not end the hold.
bool TacticChooser::isHeld(int32_t peerNetworkType, uint32_t frameLoss) const {
  return tick_ms() < heldUntil_ && current_.coversPeerNetwork(ruleNetworkName(peerNetworkType)) &&
         frameLoss < static_cast<uint32_t>(current_.lost_3rd_max);
}

void TacticChooser::applyTactic(uint32_t loss, TacticRule query) {
  std::optional<TacticRule> chosen = chooseTactic(loss, query);
  if (!chosen) {
    query.version = kDefaultScope;
    chosen = chooseTactic(loss, query);
  }
  if (!chosen) {
    // The version stays widened, so this last attempt asks for the default of both.
    query.verdon = kDefaultScope;
    chosen = chooseTactic(loss, query);
  }
  if (!chosen) return;

  // The comparison needs the old tactic, so current_ is replaced last. It is replaced even when
  // nothing audible changes, because isHeld relies on the new rule's band and networks, and the
  // hold starts anew.
  if (!chosen->soundsLike(current_)) switchTo(*chosen, loss);
  heldUntil_ = tick_ms() + static_cast<uint64_t>(std::max(chosen->silence_duration, 0)) * kMsPerSecond;
  current_ = *std::move(chosen);
}

std::optional<TacticRule> TacticChooser::chooseTactic(uint32_t loss, const TacticRule& query) const {
  // Lower ends are exclusive, so a loss of 0 would miss even a band starting at 0. It is looked up
  // as 1, and 100 as 99.
  const uint32_t banded = std::clamp(loss, kLeastLoss, kGreatestLoss);
  const auto inBand = [&](const TacticRule& rule) { return rule.coversLoss(banded); };
  const auto matches = [&](const TacticRule& rule) { return inBand(rule) && rule.covers(query); };

  // The first condition that holds decides alone: if its table has no match, the later tables are
  // not tried. Poor devices are matched by loss only, whatever the query names.
  if (conditions_.webPeer) return forWebPeer(query);
  if (conditions_.localPoorDevice) return firstOf(config_.poorDeviceRules, inBand, "poorDeviceLocal");
  if (conditions_.peerPoorDevice) return firstOf(config_.poorDeviceRules, inBand, "poorDevicePeer");
  if (conditions_.sendingVideo) return firstOf(config_.videoRules, matches, "sendVideoMode");
  if (conditions_.videoStatsSeen) return firstOf(config_.videoRules, matches, "recvVideoMode");
  if (call_.peerCount() > kMaxAudioPeers) return std::nullopt;
  return firstOf(config_.audioRules, matches, "audioMode");
}

// The delay is raised for the library only: a min_jitter of 60 is set as 100 but reported as 60.
void TacticChooser::switchTo(const TacticRule& rule, uint32_t loss) const {
  const int result = call_.setAudioOptions({.codec = rule.codec.c_str(),
                                            .framesPerPacket = rule.frame_count,
                                            .interleavesPerPacket = rule.frame_interleave,
                                            .minPlayoutDelayMs = std::max(rule.min_jitter, kLeastPlayoutDelayMs)});
  const std::string text = format(
      "version:%s localType:%s peerTyep:%s lostrate:%u framecount/interleave:%d/%d codec:%s duration:%d jitter:%d "
      "ext:%s success:%d",
      config_.version.c_str(), rule.local_net_type.c_str(), rule.peer_net_type.c_str(), loss, rule.frame_count,
      rule.frame_interleave, rule.codec.c_str(), rule.silence_duration, rule.min_jitter, rule.ext.c_str(), result);
  log(LogLevel::debug, "[tactics] choose %s", text.c_str());
  call_.report(text);
}

}  // namespace sorvan::rtc::netob
