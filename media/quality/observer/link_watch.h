#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "media/quality/observer/media_link_qos.h"
#include "media/quality/observer/tactics_config.h"

namespace sorvan::rtc::netob {

// In percent; above 100 where nothing is known.
struct LinkLoss {
  uint32_t uplink = 0;
  uint32_t downlink = 0;
};

// Follows the relay links of a call. It asks for a second one while the only one is lossy, and goes back to one as soon
// as either is good.
class LinkWatch {
 public:
  struct Call {
    std::function<void(int32_t count)> setKavCount;
    std::function<void(int32_t linkId)> shutdownKav;
    std::function<void(const std::string&)> report;
  };

  LinkWatch(const DualLinkConfig& config, Call call);

  void addSample(int32_t linkId, const KavQosData& sample);
  // Opens or closes links, if what is known of this one calls for it.
  void review(int32_t linkId);

  // Over the links that are still heard from; kNoLossData without one.
  LinkLoss worstLoss() const;

 private:
  bool isGoodAlone(int32_t linkId) const;
  bool needsSecondLink() const;
  void openSecondLink();
  void closeAllBut(int32_t keptId);

  DualLinkConfig config_;
  Call call_;
  std::map<int32_t, MediaLinkQos> links_;
  bool dualLinkOpen_ = false;
};

}  // namespace sorvan::rtc::netob
