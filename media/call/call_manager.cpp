/*
 * Puts together the parts of one call and carries packets and events between the links, the media
 * engine and those parts. Media from either side goes through the router, while a broadcast that
 * the router admits goes on to the control receiver. Link changes drive the connection state,
 * whose heartbeat in turn sends this user's state and any billing that is due. Statistics exist
 * only from joinChannel() to leaveChannel(), and the router borrows a bare pointer to them. The
 * order of construction and teardown matters, because the parts hold references to one another.
 */
#include "media/call/call_manager.h"

#include <functional>
#include <utility>

#include "commons/log/log.h"
#include "commons/monitor/network_monitor.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "media/bridge/chat_engine_library.h"
#include "media/call/observer_filter.h"
#include "media/call/packet_encryption.h"
#include "media/call/peer_manager.h"
#include "media/call/session_record.h"
#include "media/quality/bitrate_controller.h"
#include "media/quality/call_stat.h"
#include "report/reporter/call_reporter.h"
#include "sessions/p2p/p2p_controller.h"

namespace sorvan {
namespace {

// Picks at most one stage. The application's observer wins even when a master key is set, and then
// the peers are not told that payloads are sealed. An echo test, or a call with neither observer
// nor key, gets null.
std::shared_ptr<IPacketObserverFilter> createPacketStage(CallContext& call, PeerManager& peers) {
  if (!call.isInCall()) return nullptr;
  if (IPacketObserver* observer = call.context().packetObserver()) {
    return std::make_shared<PacketObserverFilter>(*observer);
  }
  if (call.parameters().session.masterKey.value().empty()) return nullptr;
  // The peers must know this before the first packet, so it is set here, ahead of attachCall().
  peers.setPayloadsSealed(true);
  return std::make_shared<PacketEncryption>(call);
}

// Runs while the manager is still being built, before links_ exists. The activeLinkCount callback
// reads links_, so it may be called only once the constructor has got past that member and until
// it is destroyed.
std::unique_ptr<CallReporter> createReporter(CallContext& call, const CallManager& manager) {
  if (!call.hasJoinCommand()) return nullptr;
  CallPathFacts facts;
  facts.mediaLibraryVersion = ChatEngineLibrary::getChatEngineVersionEx(facts.mediaLibraryBuild);
  facts.activeLinkCount = [&manager] { return manager.getActiveLinkCount(); };
  return std::make_unique<CallReporter>(call, std::move(facts));
}

}  // namespace

// The members are built in the order of their declaration, not of this list, and each takes
// references to earlier ones. links_ gets a listener whose later members do not exist yet, so
// nothing may be reported through it until they do.
CallManager::CallManager(CallContext& call, MediaEngine& mediaEngine, PeerManager& peers)
    : call_(call),
      mediaEngine_(mediaEngine),
      peers_(peers),
      reporter_(createReporter(call, *this)),
      links_(call, *this),
      router_(call, mediaEngine, peers, links_),
      controlSender_(call, links_, peers),
      controlReceiver_(call, mediaEngine, peers, router_, controlSender_),
      billing_(call, links_.relays(), peers),
      linkState_(call, [this] { onHeartbeat(); }),
      packetStage_(createPacketStage(call, peers)) {
  call.context().getNetworkMonitor().connect(this, &CallManager::onNetworkChanged);
  peers_.setRetransmissionRequester(std::bind_front(&CallManager::requestVideoRetransmission, this));
  // The observer has to be in the router's chains before packets flow, so this comes before
  // attachCall(), which lets local media in.
  if (call.isInCall()) startAdapting();
  mediaEngine_.attachCall(*this, packetStage_);
}

// Cuts the ways in before the members die: the media engine's sink, the router's pointer to the
// statistics, and the requester bound to this object. With isEnding_ set, a link that reports its
// end while links_ is destroyed no longer reaches billing_ and linkState_, which go before it.
CallManager::~CallManager() {
  mediaEngine_.detachCall();
  endStatistics();
  peers_.setRetransmissionRequester({});
  isEnding_ = true;
}

void CallManager::startAdapting() {
  if (call_.isLiveBroadcasting()) {
    bitrateController_ = std::make_unique<pacing::BitrateController>(call_, mediaEngine_);
  } else if (call_.parameters().session.channelProfile.value() == kChannelProfileFree) {
    netObserver_ = rtc::netob::createNetObserver(call_, *this);
    // The observer is fed from two sides: media packets through the router's chains, and other
    // users' observations through the control receiver.
    router_.addObserver(*netObserver_);
    controlReceiver_.setObserver(*netObserver_);
  }
}

// The wait for a connection and the statistics begin before the signal, so whatever its slots do
// already falls within both.
void CallManager::joinChannel(const CmdJoinChannel& command) {
  linkState_.awaitConnection();
  startStatistics();
  recordSessionBegin(call_);

  auto& signal = call_.signals().joinChannel;
  log(LogLevel::info, "[cm] emit join channel signal, size=%d", static_cast<int>(signal.connection_count()));
  signal.emit(command);

  // They were there for the session report, which that signal has sent.
  call_.lastCall().unterminatedSessionId.clear();
  call_.lastCall().failedSessionId.clear();
}

// The quit is sent before the slots hear of the leave, and the statistics outlast the signal so
// that slots can still read them. The session record comes last and notes whether a link ever came
// up.
void CallManager::leaveChannel() {
  log(LogLevel::info, "[cm] emit leave channel signal");
  controlSender_.sendQuit();
  call_.signals().leaveChannel.emit();
  endStatistics();
  recordSessionEnd(call_, linkState_.wasEverConnected());
}

// Unlike a join, this starts neither the wait for a connection nor the statistics, so
// getCallStat() stays null.
void CallManager::startEchoTest() { call_.signals().requestKavList.emit(); }

void CallManager::stopEchoTest() { call_.signals().leaveChannel.emit(); }

int CallManager::sendVendorMessage(std::string message) { return router_.sendVendorMessage(std::move(message)); }

void CallManager::sendNetOb(std::string observation) { controlSender_.sendNetOb(std::move(observation)); }

void CallManager::requestVideoRetransmission(uint32_t uid, std::span<const uint16_t> seqs) {
  links_.relays().sendVideoRexferRequest(uid, seqs);
}

void CallManager::setKavCount(int32_t count) { links_.relays().setKavCount(count); }

int CallManager::shutdownKav(int32_t id) { return links_.relays().shutdownKav(id); }

int32_t CallManager::getActiveLinkCount() const { return links_.activeCount(); }

uint16_t CallManager::getP2PDelay() const { return links_.directPath() ? links_.directPath()->delay() : 0; }

uint32_t CallManager::getP2PTxBytes() const { return links_.directPath() ? links_.directPath()->txBytes() : 0; }

// The state of the whole call counts, not that of one link. If one of two links fails, isUp()
// still holds and the call is treated as connected; when the second fails too, its code goes to
// onDisconnected(). Each change that leaves the call up makes billing due again, to go out with a
// heartbeat.
void CallManager::onLinkStateChanged(int32_t /*link*/, int32_t code) {
  if (isEnding_) return;
  if (code == kOk || links_.isUp()) {
    billing_.makeDue();
    linkState_.onConnected();
  } else {
    linkState_.onDisconnected(code);
  }
}

void CallManager::onLinkJoined(int32_t link) { call_.signals().linkJoined.emit(link); }

void CallManager::onAudioPacket(audio_packet_t& packet) { router_.receiveAudio(packet); }

void CallManager::onVideoPacket(video_packet_t& packet) { router_.receiveVideo(packet); }

void CallManager::onBroadcastPacket(broadcast_packet_t& packet) {
  // This has to come before the router's chain, since the peers are a filter there and would see
  // the sender.
  if (controlReceiver_.isQuitOfStranger(packet)) return;
  if (router_.admitBroadcast(packet)) dispatchBroadcastPacket(packet, /*viaChain=*/true);
}

// A packet that did not come by way of the chain counts as legacy. For a PVideoRtcp meant for this
// user, that switches our own RTCP to the legacy form.
void CallManager::dispatchBroadcastPacket(broadcast_packet_t& packet, bool viaChain) {
  controlReceiver_.dispatch(packet, /*isLegacy=*/!viaChain);
}

void CallManager::onVendorPacket(broadcast_packet_t& packet) { router_.receiveVendorMessage(packet); }

void CallManager::onKeyFrameRequest(uint32_t uid, int32_t stream) { mediaEngine_.switchVideoStream(uid, stream); }

void CallManager::updateRtt() { call_.setRtt(links_.relays().getMinRtt()); }

void CallManager::onBroadcastSent(uint32_t bytes) {
  // Broadcasts also pass before a join and after a leave, when there is nothing to count them in.
  if (callStat_) callStat_->onBroadcastSent(bytes);
}

void CallManager::onBroadcastReceived(uint32_t bytes) {
  if (callStat_) callStat_->onBroadcastReceived(bytes);
}

bool CallManager::findSentAudio(uint16_t seq, audio_packet_t& packet) { return router_.findSentAudio(seq, packet); }

bool CallManager::findSentVideo(uint16_t seq, video_packet_t& packet) { return router_.findSentVideo(seq, packet); }

LinkPeers& CallManager::peers() { return peers_; }

void CallManager::onLocalAudioPacket(audio_packet_t& packet) { router_.sendAudio(packet); }

void CallManager::onLocalVideoPacket(video_packet_t& packet) { router_.sendVideo(packet); }

void CallManager::sendVideoRtcp(const std::string& packed) { controlSender_.sendVideoRtcp(packed); }

void CallManager::startStatistics() {
  callStat_ = std::make_unique<CallStat>(call_, statisticsSources());
  // The router gets the new object only after it is complete, and must be given it again whenever
  // callStat_ is replaced.
  router_.setStatistics(callStat_.get());
}

// The router's pointer is cleared first, or it would dangle once callStat_ is reset.
void CallManager::endStatistics() {
  router_.setStatistics(nullptr);
  callStat_.reset();
}

// The sources hold this object and bare pointers to its members, so the CallStat that takes them
// must go before those members do. endStatistics() in the destructor sees to that.
CallStatSources CallManager::statisticsSources() {
  CallStatSources sources;
  sources.mediaStatistics = [this](MediaStatistics& answer) { return mediaEngine_.getStatistics(answer) == kOk; };
  sources.remoteUserCount = [this] { return static_cast<uint32_t>(peers_.peerCount()); };
  sources.reporter = reporter_.get();
  sources.packetStage = packetStage_.get();
  sources.directPath = [this] { return CallStatSources::DirectPath{getP2PTxBytes(), getP2PDelay()}; };
  // Set only in a free channel. The observer is created in the constructor, so the choice is
  // settled by the time of a join.
  if (netObserver_) {
    sources.linkLevels = [this] {
      const rtc::netob::NetworkQuality quality = netObserver_->getQuality();
      return CallStatSources::LinkLevels{.uplink = quality.uplink, .downlink = quality.downlink};
    };
  }
  return sources;
}

// Repeating the state lets users who came after the last change learn it. Billing goes out only on
// a beat that follows makeDue().
void CallManager::onHeartbeat() {
  controlSender_.sendPeerState();
  billing_.sendIfDue();
}

void CallManager::onNetworkChanged(bool ipv6OnlyChanged, int32_t oldType, int32_t newType) {
  call_.signals().networkChanged.emit(ipv6OnlyChanged, oldType, newType);
  // The state packet carries the network type, so the others are told at once rather than at the
  // next heartbeat.
  controlSender_.sendPeerState();
  if (reporter_) reporter_->setCounter(Counter::networkType, newType);
}

}  // namespace sorvan
