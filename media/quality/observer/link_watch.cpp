/*
 * Keeps a quality history for each relay link and uses it to move the call between one link and
 * two. The owner feeds a sample through addSample() and may then call review() for the same link,
 * which acts through the callbacks in Call. dualLinkOpen_ decides what review() looks for: a
 * reason to open a second link, or a link good enough to stay alone.
 */
#include "media/quality/observer/link_watch.h"

#include <algorithm>
#include <cinttypes>
#include <optional>
#include <utility>

#include "commons/log/log.h"
#include "commons/time/clock.h"
#include "media/packets/observation_packets.h"

namespace sorvan::rtc::netob {
namespace {

constexpr int32_t kDualLinkCount = 2;

}  // namespace

LinkWatch::LinkWatch(const DualLinkConfig& config, Call call) : config_(config), call_(std::move(call)) {}

void LinkWatch::addSample(int32_t linkId, const KavQosData& sample) {
  const uint64_t now = tick_ms();
  MediaLinkQos& link = links_[linkId];
  link.add(sample, now);
  log(LogLevel::debug,
      "[tactics] add audio link qos:%u tx:%u rx:%u rtt:%u avg_tx:%u avg_rx:%u avg_rtt:%u size:%zu ts:%" PRIu64, linkId,
      sample.uplink, sample.downlink, sample.rtt, link.average(&KavQosData::uplink),
      link.average(&KavQosData::downlink), link.average(&KavQosData::rtt), link.size(), now);
}

void LinkWatch::review(int32_t linkId) {
  if (dualLinkOpen_) {
    if (isGoodAlone(linkId)) closeAllBut(linkId);
  } else if (config_.allowed && needsSecondLink()) {
    openSecondLink();
  }
}

LinkLoss LinkWatch::worstLoss() const {
  const uint64_t now = tick_ms();
  std::optional<LinkLoss> worst;
  for (const auto& [id, link] : links_) {
    if (!link.isFresh(now)) continue;
    const LinkLoss others = worst.value_or(LinkLoss{});
    // The directions are taken separately: links with 5 up and 20 down, and 10 up and 3 down, give
    // 10 and 20. A fresh link whose window isn't full yet averages 0 and so counts as having no
    // loss.
    worst = {.uplink = std::max(others.uplink, link.average(&KavQosData::uplink)),
             .downlink = std::max(others.downlink, link.average(&KavQosData::downlink))};
  }
  return worst.value_or(LinkLoss{.uplink = kNoLossData, .downlink = kNoLossData});
}

bool LinkWatch::isGoodAlone(int32_t linkId) const {
  const auto link = links_.find(linkId);
  // A link has an entry only once it was sampled, so the first one isn't kept alone before the
  // second has reported.
  return links_.size() > 1 && link != links_.end() && link->second.isGood(config_.goodLoss);
}

bool LinkWatch::needsSecondLink() const {
  if (links_.size() != 1) {
    log(LogLevel::debug, "[tactics] set dual linkd error 6");
    return false;
  }
  return links_.begin()->second.isLossy(config_.badLoss);
}

void LinkWatch::openSecondLink() {
  call_.setKavCount(kDualLinkCount);
  call_.report("open audio dual stream");
  log(LogLevel::debug, "[tactics] open audio dual stream avg_rtt");
  dualLinkOpen_ = true;
}

void LinkWatch::closeAllBut(int32_t keptId) {
  // The map is emptied before the callbacks run, and extract() moves the kept link back with its
  // history.
  auto closed = std::exchange(links_, {});
  links_.insert(closed.extract(keptId));
  dualLinkOpen_ = false;
  for (const auto& [id, link] : closed) {
    const std::string text = "close audio link for id:" + std::to_string(id);
    log(LogLevel::debug, "[tactics] dual %s avg_rtt", text.c_str());
    call_.report(text);
    call_.shutdownKav(id);
  }
}

}  // namespace sorvan::rtc::netob
