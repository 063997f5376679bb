/*
 * Observes the quality of a call and picks how its audio is sent. Signals of the call feed three
 * workers: links_ judges the relay links, summaries_ counts packets and media reports, and
 * tactics_ chooses the audio options. A timer sends summaries of our side every two seconds while
 * there are few peers, and a peer's audio summary is what triggers a new choice by loss.
 * conditions_ and peerLoss_ carry state between these paths.
 */
#include "media/quality/observer/net_observer.h"

#include <algorithm>
#include <functional>
#include <string>

#include "commons/log/log.h"
#include "commons/util/format.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "engine/context/version.h"
#include "engine/packets/commands.h"
#include "media/call/call_manager.h"
#include "media/call/peer_manager.h"
#include "media/packets/endpoint_quality.h"
#include "media/quality/call_stat.h"
#include "media/quality/loss_quality.h"
#include "media/quality/observer/link_watch.h"
#include "media/quality/observer/peer_summary.h"
#include "media/quality/observer/summary_builder.h"
#include "media/quality/observer/tactic_chooser.h"
#include "report/reporter/call_reporter.h"

namespace sorvan::rtc::netob {
namespace {

constexpr uint64_t kIntervalMs = 2000;
// With more peers than this no summaries go out, but the intervals still turn over.
constexpr size_t kMaxSummaryPeers = 4;
// Only logged; the bitrate of the video profile is what goes into the report on joining.
constexpr int kNominalMaxKbps = 600;

// A summary is repeated by the remainder of the loss on its way, in percent.
constexpr uint32_t kCopyLossModulus = 30;
constexpr uint32_t kMaxCopies = 3;

// kNoLossData lies above 100 and so comes out as unknown.
Quality qualityOf(uint32_t loss) { return loss <= kTotalLoss ? lossToQuality(loss) : kQualityUnknown; }

// A peer that does not know its loss is taken to have none.
uint32_t knownOrNone(uint32_t loss) { return loss <= kTotalLoss ? loss : 0; }

// Carries the call's events to the three workers, and their decisions back to the call.
class NetObserver final : public INetObserver, public sigslot::has_slots {
 public:
  NetObserver(CallContext& call, CallManager& manager);
  ~NetObserver() override { log(LogLevel::debug, "[tactics] NetObserver disconstructor........"); }

  // Only counts; the packet passes on whatever it holds.
  int filter(audio_packet_t& packet) override {
    summaries_.count(packet);
    return kPassPacket;
  }

  int filter(video_packet_t& packet) override {
    summaries_.count(packet);
    return kPassPacket;
  }

  void onLastmilePacket(uint32_t uid, std::string_view bytes) override;
  NetworkQuality getQuality() const override;

 private:
  void listen(CallSignals& signals);
  void onJoinChannel(const CmdJoinChannel& command);
  void onVideoStats(const PVideoStats& stats);
  void onKavQos(int32_t linkId, const KavQosData& sample);
  void onEndpointQuality(const EndpointQualityData& quality);
  void onWebUserJoined(uint32_t uid);
  void onPeerAudioOb(const p_lastmile_ob& summary);

  void onTimer();
  void sendSummaries();
  void broadcast(const packet& summary, const LinkLoss& ownLoss);
  void report(const std::string& text);
  VideoProfile videoProfile() const;

  CallContext& call_;
  CallManager& manager_;
  MediaEngine& mediaEngine_;
  const PeerManager& peers_;

  // Members are built in this order, so config_ and conditions_ have to come before links_ and
  // tactics_, whose constructors draw on them.
  const TacticsConfig config_;
  // The flags that the observer raises stay up for its lifetime; only sendingVideo is worked out
  // anew.
  CallConditions conditions_;
  // Starts as no loss, so a peer that hasn't sent an audio summary yet is graded like one without
  // loss.
  LinkLoss peerLoss_;

  LinkWatch links_;
  SummaryBuilder summaries_;
  TacticChooser tactics_;
  // Declared last, so it is destroyed before the workers that its callback uses.
  std::unique_ptr<event_timer> timer_;
};

// mediaEngine() and peerManager() are dereferenced at once, so the call must have both by now.
// Some of the workers' callbacks are bound to this very object, which therefore has to stay at its
// address.
NetObserver::NetObserver(CallContext& call, CallManager& manager)
    : call_(call),
      manager_(manager),
      mediaEngine_(*call.mediaEngine()),
      peers_(*call.peerManager()),
      config_(readTacticsConfig(call.parameters().connection.netob.value())),
      links_(config_.dualLink, {.setKavCount = std::bind_front(&CallManager::setKavCount, &manager),
                                .shutdownKav = std::bind_front(&CallManager::shutdownKav, &manager),
                                .report = std::bind_front(&NetObserver::report, this)}),
      tactics_(config_, conditions_,
               {.peerCount = std::bind_front(&PeerManager::peerCount, &peers_),
                .setAudioOptions = std::bind_front(&MediaEngine::setAudioOptions, &mediaEngine_),
                .report = std::bind_front(&NetObserver::report, this)}),
      timer_(call.context().eventEngine().create_timer([this] { onTimer(); }, kIntervalMs)) {
  // Comes after the initialisers, when the workers that the slots lead to are ready.
  listen(call.signals());
  const VideoProfile profile = videoProfile();
  log(LogLevel::debug, "[tactics] sdk version:%s maxBitrate:%d resolution:%dX%d fps:%d", getSdkVersion(),
      kNominalMaxKbps, profile.width, profile.height, profile.frameRate);
}

void NetObserver::listen(CallSignals& signals) {
  signals.joinChannel.connect(this, &NetObserver::onJoinChannel);
  // Reports that only the summaries need go there directly; the video stats below take a detour
  // because they also change conditions_.
  signals.audioReceiveStat.connect(this, std::bind_front(&SummaryBuilder::onAudioReceiveStat, &summaries_));
  signals.videoReceiveStat.connect(this, std::bind_front(&SummaryBuilder::onVideoReceiveStat, &summaries_));
  signals.audioReport.connect(this, std::bind_front(&SummaryBuilder::onAudioReport, &summaries_));
  signals.videoStats.connect(this, &NetObserver::onVideoStats);
  signals.kavQos.connect(this, &NetObserver::onKavQos);
  // The relay's view of our audio decides nothing: the link samples cover that direction too.
  signals.speakerReport.connect(this, [](int32_t /*linkId*/, const PSpeakerReport&) {});
  signals.endpointQuality.connect(this, &NetObserver::onEndpointQuality);
  // Only a browser asks for another codec.
  signals.codecFallback.connect(this, &NetObserver::onWebUserJoined);
}

// Audio summaries feed the decisions, video ones are only logged, and bytes that are neither are
// dropped.
void NetObserver::onLastmilePacket(uint32_t /*uid*/, std::string_view bytes) {
  const PeerSummary summary = readPeerSummary(bytes);
  if (const auto* audio = std::get_if<p_lastmile_ob>(&summary)) {
    onPeerAudioOb(*audio);
    logPeerSummary(*audio);
  } else if (const auto* video = std::get_if<p_lastmile_video_ob>(&summary)) {
    logPeerSummary(*video);
  }
}

NetworkQuality NetObserver::getQuality() const {
  // Our own side can come out as unknown when no link is heard from. The peer's side can't,
  // because an unknown loss was stored as 0.
  const LinkLoss own = links_.worstLoss();
  return {.uplink = qualityOf(own.uplink),
          .downlink = qualityOf(own.downlink),
          .peerUplink = qualityOf(peerLoss_.uplink),
          .peerDownlink = qualityOf(peerLoss_.downlink)};
}

void NetObserver::onJoinChannel(const CmdJoinChannel& /*command*/) {
  const VideoProfile profile = videoProfile();
  const DualLinkConfig& dual = config_.dualLink;
  const std::string text = format(
      "version:%s dualLinkd:%d good:%d poor:%d chanMode:%d fps:%d resolution:%dX%d videoMaxBitRate:%d localDevice:%d "
      "peerDevice:%d localNetType:%s",
      config_.version.c_str(), dual.allowed, dual.goodLoss, dual.badLoss, kChannelProfileFree, profile.frameRate,
      profile.width, profile.height, profile.bitrate, conditions_.localPoorDevice, conditions_.peerPoorDevice,
      ruleNetworkName(call_.getNetworkType()));
  log(LogLevel::debug, "[tactics]: onJoinChannel %s", text.c_str());
  report(text);
}

void NetObserver::onVideoStats(const PVideoStats& stats) {
  summaries_.onVideoStats(stats);
  conditions_.videoStatsSeen = true;
}

void NetObserver::onKavQos(int32_t linkId, const KavQosData& sample) {
  // The sample goes in first, so that review() judges with it included.
  links_.addSample(linkId, sample);
  // A second link would double the video too.
  if (!conditions_.hasVideo()) links_.review(linkId);
}

void NetObserver::onEndpointQuality(const EndpointQualityData& quality) {
  // Acts once: later bad readings are dropped, and a better one doesn't undo the flag.
  if (quality.systemCpu != kQualityBad || conditions_.localPoorDevice) return;
  log(LogLevel::debug, "[tactics] onEndpointQuality for poor quality");
  report("poor quality device");
  conditions_.localPoorDevice = true;
  // Comes after the flag is set, since tactics_ was given conditions_ and gets neither a loss nor
  // networks here.
  tactics_.applyTactic(0, {});
}

void NetObserver::onWebUserJoined(uint32_t uid) {
  // There is no check for repeats, so each further signal reports and applies the tactic again.
  conditions_.webPeer = true;
  report("join WebUser: " + std::to_string(uid));
  tactics_.applyTactic(0, {});
}

void NetObserver::onPeerAudioOb(const p_lastmile_ob& summary) {
  // Taken over before the hold check below, since getQuality() and broadcast() use it even while
  // the tactic is held.
  peerLoss_ = {.uplink = knownOrNone(summary.uQos), .downlink = knownOrNone(summary.dQos)};
  if (summary.poorDevice != 0 && !conditions_.peerPoorDevice) {
    conditions_.peerPoorDevice = true;
    log(LogLevel::info, "[tactics] peer uid:%u device", summary.uid);
    report("peer device for uid" + std::to_string(summary.uid));
  }

  const auto peerNetwork = static_cast<int32_t>(summary.netType);
  if (tactics_.isHeld(peerNetwork, summary.frameLst)) return;

  // The band's lower bound belongs to the band below, so protection is given up one band at a time.
  const auto nextBandDown = static_cast<uint32_t>(tactics_.current().lost_3rd_min);
  // Our uplink and the peer's downlink are the two legs our audio travels. If the current rule
  // covers 30 to 99 and all measured losses are 5, the maximum is 30, which falls into the band of
  // 15 to 30; the next choice then starts from 15 and reaches the lowest band.
  const uint32_t loss =
      std::max({summary.PkLst, summary.frameLst, links_.worstLoss().uplink, peerLoss_.downlink, nextBandDown});
  tactics_.applyTactic(loss, {.verdon = call_.context().vendorKey(),
                              .version = getSdkVersion(),
                              .local_net_type = ruleNetworkName(call_.getNetworkType()),
                              .peer_net_type = ruleNetworkName(peerNetwork)});
}

void NetObserver::onTimer() {
  if (peers_.peerCount() <= kMaxSummaryPeers) sendSummaries();
  // Runs even when nothing was sent, so that the next summary covers one interval only.
  summaries_.startInterval();
}

void NetObserver::sendSummaries() {
  // Filled once, so that both summaries tell of the same moment; its loss also sets the number of
  // copies.
  const Sender sender{.uid = call_.uid(),
                      .networkType = call_.getNetworkType(),
                      .poorDevice = conditions_.localPoorDevice,
                      .cpu = CallStat::getCpuUsage(),
                      .loss = links_.worstLoss()};
  // May be null; the peers still get their summaries then.
  CallReporter* reporter = manager_.reporter();

  const AudioSummary audio = summaries_.summarizeAudio(sender, tactics_.current());
  broadcast(audio.brief, sender.loss);
  if (reporter != nullptr) reporter->reportNetOb3(pack_to_string(audio.detail).value_or(""));

  const VideoParameters& parameters = call_.parameters().video;
  // Worked out only here, so it can lag by an interval and keeps its last value while there are
  // too many peers for summaries.
  conditions_.sendingVideo = parameters.enabled.value() && !parameters.muteMe.value();

  const VideoSummary video = summaries_.summarizeVideo(sender);
  broadcast(video.brief, sender.loss);
  if (reporter != nullptr) reporter->reportNetOb4(pack_to_string(video.detail).value_or(""));
}

void NetObserver::broadcast(const packet& summary, const LinkLoss& ownLoss) {
  // A sum of 0 gives one copy, 1 gives two and 2 to 29 give three; at 30 the remainder starts over
  // with one.
  const uint32_t copies = std::min((ownLoss.uplink + peerLoss_.downlink) % kCopyLossModulus + 1, kMaxCopies);
  // Packed once for all copies. If packing fails this is empty, and the copies still go out.
  const std::string bytes = pack_to_string(summary).value_or("");
  for (uint32_t copy = 0; copy < copies; ++copy) manager_.sendNetOb(bytes);
}

void NetObserver::report(const std::string& text) {
  // Looked up for each text; without a reporter the text is dropped.
  if (CallReporter* reporter = manager_.reporter()) reporter->reportNetOb2(text);
}

VideoProfile NetObserver::videoProfile() const {
  VideoProfile profile;
  call_.context().getVideoProfile(call_.parameters().video.profile.value(), profile);
  return profile;
}

}  // namespace

// The observer keeps references to both arguments, so they must outlive it.
std::unique_ptr<INetObserver> createNetObserver(CallContext& call, CallManager& manager) {
  return std::make_unique<NetObserver>(call, manager);
}

}  // namespace sorvan::rtc::netob
