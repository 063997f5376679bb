#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "media/bridge/media_engine.h"
#include "media/quality/observer/tactics_config.h"

namespace sorvan::rtc::netob {

// What decides between the rule tables, the weightiest first. Only `sendingVideo` ever becomes false again.
struct CallConditions {
  bool webPeer = false;
  bool localPoorDevice = false;
  bool peerPoorDevice = false;
  bool sendingVideo = false;
  bool videoStatsSeen = false;

  bool hasVideo() const { return sendingVideo || videoStatsSeen; }
};

// Keeps the audio tactic of a call: finds the rule for a loss, and tells the media library when that changes anything.
class TacticChooser {
 public:
  // With more remote users than this, an audio call keeps the tactic that it has.
  static constexpr size_t kMaxAudioPeers = 5;

  struct Call {
    std::function<size_t()> peerCount;
    std::function<int(const AudioOptions&)> setAudioOptions;
    std::function<void(const std::string&)> report;
  };

  // The first two outlive the chooser.
  TacticChooser(const TacticsConfig& config, const CallConditions& conditions, Call call);

  const TacticRule& current() const { return current_; }

  // Whether the current tactic is too young to be questioned by a peer on that network which loses that much.
  bool isHeld(int32_t peerNetworkType, uint32_t frameLoss) const;

  // Falls back on the rules of any version, then of any vendor. Without a rule nothing changes.
  void applyTactic(uint32_t loss, TacticRule query);

 private:
  std::optional<TacticRule> chooseTactic(uint32_t loss, const TacticRule& query) const;
  void switchTo(const TacticRule& rule, uint32_t loss) const;

  const TacticsConfig& config_;
  const CallConditions& conditions_;
  Call call_;
  TacticRule current_;
  uint64_t heldUntil_ = 0;
};

}  // namespace sorvan::rtc::netob
