/*
 * Steers the video bitrate by the loss in the newest entry of a presenter report. Low loss probes
 * upward, high loss falls back on the bitrate the report names, and anything between changes
 * nothing. Each change passes through setBitrate, which keeps the media engine and currentKbps_ in
 * step. The starting point is the profile's bitrate.
 */
#include "media/quality/bitrate_controller.h"

#include <algorithm>

#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "media/bridge/media_engine.h"
#include "sessions/packets/relay_report_packets.h"

namespace sorvan::pacing {
namespace {

constexpr int32_t kUnlimitedKbps = 1000000;

// In percent. Between the two the bitrate stays.
constexpr uint8_t kCleanBelow = 5;
constexpr uint8_t kLossyFrom = 15;

constexpr double kNearMaximum = 0.95;
constexpr double kCleanGain = 1.1;
constexpr double kLossyGain = 1.05;
constexpr int32_t kNegligibleRaiseKbps = 20;

int32_t scale(int32_t kbps, double factor) { return static_cast<int32_t>(kbps * factor); }

int32_t profileBitrate(CallContext& call) {
  VideoProfile profile;
  const bool known = call.context().getVideoProfile(call.parameters().video.profile.value(), profile);
  return known ? profile.bitrate : kUnlimitedKbps;
}

}  // namespace

BitrateController::BitrateController(CallContext& call, MediaEngine& mediaEngine)
    : mediaEngine_(mediaEngine), maximumKbps_(profileBitrate(call)), currentKbps_(maximumKbps_) {
  call.signals().presenterReport.connect(this, &BitrateController::onPresenterReport);
}

void BitrateController::onPresenterReport(int32_t /*linkId*/, const PPresenterReport& report) {
  if (report.entries.empty()) return;
  const PresenterEntry& latest = report.entries.back();
  if (latest.loss < kCleanBelow) {
    probeUpward(latest.cleanKbps);
  } else if (latest.loss >= kLossyFrom) {
    // With 1000 kbps now and 600 reported, the new bitrate is 600 * 1.05 = 630.
    setBitrate(scale(std::min<int32_t>(latest.lossyKbps, currentKbps_), kLossyGain));
  }
}

void BitrateController::probeUpward(int32_t limitKbps) {
  if (currentKbps_ >= scale(maximumKbps_, kNearMaximum)) return;
  // The lower of the two is raised by a tenth. At 1000 kbps a limit of 1200 gives 1100, which is
  // set; a limit of 800 gives 880, which is not above 1020, so the bitrate stays.
  const int32_t raised = scale(std::min(limitKbps, currentKbps_), kCleanGain);
  if (raised > currentKbps_ + kNegligibleRaiseKbps) setBitrate(raised);
}

void BitrateController::setBitrate(int32_t kbps) {
  // The media engine would ignore 0, and no rule could ever raise it again.
  if (kbps <= 0) return;
  mediaEngine_.setVideoOptions({.bitrateKbps = kbps});
  currentKbps_ = kbps;
}

}  // namespace sorvan::pacing
