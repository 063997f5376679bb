#include "report/reporter/call_reporter.h"

#include <utility>

#include "commons/net/address_info.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "engine/context/version.h"
#include "engine/packets/commands.h"
#include "media/packets/video_stats.h"
#include "report/channel/report_service.h"
#include "report/reporter/envelope.h"
#include "sessions/packets/kav_event.h"
#include "sessions/packets/kavc_event.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

// What the report service files this SDK's sessions under.
constexpr int32_t kOperatingSystemId = 5;

// The access point is named only once the directory has placed the call in China.
void describeAccessPoint(auto& record, const CallContext& call) {
  const network_info_t& network = call.context().networkInfo();
  if (network.type != kNetworkWifi || call.country() != kCountryChina) return;
  record.__set_ssid(network.ssid);
  record.__set_bssid(network.bssid);
}

void describeSignal(auto& record, const network_info_t& network) {
  if (network.type >= kNetwork2G && network.type <= kNetwork4G) record.__set_rssi(network.rssi);
  record.__set_siglevel(network.level);
}

void describeOutcome(pelvar::KavsdkHeader& header, auto& record, int32_t code, int32_t serverCode, bool isFirst) {
  header.__set_success(code == kOk);
  if (code != kOk) record.__set_ec(code);
  if (code == kOk && isFirst) record.__set_firstSuccess(true);
  if (serverCode != 0) record.__set_sc(serverCode);
}

void describeNetwork(pelvar::KavsdkSession& session, const CallContext& call) {
  const network_info_t& network = call.context().networkInfo();
  if (!network.local_address().empty()) session.__set_localIp(network.local_address());
  session.__set_net1(call.getNetworkType());
  session.__set_netSubType(network.subtype);
  describeAccessPoint(session, call);
  describeSignal(session, network);
}

void describeWhatWentBefore(pelvar::KavsdkSession& session, const CallContext& call) {
  const LastCallInfo& last = call.lastCall();
  if (call.parameters().connection.lastmileTest.value()) {
    session.__set_pnq(last.lastmileQuality);
    session.__set_lost(last.lastmileLoss);
  }
  if (!last.unterminatedSessionId.empty()) session.__set_lsid(last.unterminatedSessionId);
  if (!last.failedSessionId.empty()) session.__set_fsid(last.failedSessionId);
}

std::vector<std::string> addressTexts(const std::vector<ip::sockaddr_t>& addresses) {
  std::vector<std::string> texts;
  texts.reserve(addresses.size());
  for (const ip::sockaddr_t& address : addresses) texts.push_back(ip::address_to_string(address));
  return texts;
}

}  // namespace

CallReporter::CallReporter(CallContext& context, CallPathFacts facts) : context_(context), facts_(std::move(facts)) {
  CallSignals& signals = context_.signals();
  signals.joinChannel.connect(this, &CallReporter::reportSession);
  signals.kavcEvent.connect(this, &CallReporter::reportKavc);
  signals.kavEvent.connect(this, &CallReporter::reportKav);
  signals.userJoined.connect(this, &CallReporter::reportPeer);
  signals.leaveChannel.connect(this, &CallReporter::reportQuit);
  signals.firstVideoFrame.connect(this, &CallReporter::onVideoFrameSize);
  signals.videoStats.connect(this, &CallReporter::onVideoStats);
  signals.p2pOpen.connect(this, &CallReporter::reportP2POpen);
  signals.p2pJoinIce.connect(this, &CallReporter::reportJoinIce);
  signals.p2pStartStun.connect(this, &CallReporter::reportStartStun);
  signals.p2pStunSucceeded.connect(this, &CallReporter::reportSuccStun);
  signals.p2pSendDataBeginning.connect(this, &CallReporter::reportSendDataBeginning);
  signals.p2pSwitch.connect(this, &CallReporter::reportP2PSwitch);
  signals.networkChanged.connect(this, &CallReporter::reportNetworkInformation);
  signals.p2pStunStat.connect(this, &CallReporter::reportP2PStunStat);
  context_.notification().setErrorCodeSink([this](int code) { setCounter(Counter::lastErrorCode, code); });
}

CallReporter::~CallReporter() { context_.notification().setErrorCodeSink(nullptr); }

void CallReporter::reportSession(const CmdJoinChannel& command) {
  peerReported_ = false;
  EngineContext& engine = context_.context();
  const CallParameters& parameters = context_.parameters();

  pelvar::KavsdkSession session;
  session.__set_vk(engine.vendorKey());
  session.__set_ver(kSdkVersion.text);
  session.__set_sdkBuildNumber(kSdkVersion.build);
  session.__set_cheVer(facts_.mediaLibraryVersion);
  session.__set_cheBuildNumber(facts_.mediaLibraryBuild);
  session.__set_os1(kOperatingSystemId);
  session.__set_did(engine.deviceDescription());
  session.__set_info(command.info);
  session.__set_channelMode(parameters.connection.channelMode.value());
  session.__set_clientType(parameters.session.clientType.value());
  session.__set_channelProfile(parameters.session.channelProfile.value());
  describeNetwork(session, context_);
  describeWhatWentBefore(session, context_);
  sendRecord(engine, fullHeader(context_), session);
}

void CallReporter::reportKavc(const KavcEventData& event) {
  // The call takes its ids from this very answer, but only after the reporter has heard it.
  pelvar::KavsdkHeader header = timedHeader(context_);
  if (context_.cid() == 0 && event.cid != 0) header.__set_cid(event.cid);
  if (context_.uid() == 0 && event.uid != 0) header.__set_uid(event.uid);

  pelvar::KavsdkKavc result;
  describeOutcome(header, result, event.code, event.serverCode, event.successCount == 1);
  result.__set_responseTime(event.responseTime);
  if (event.server != nullptr) {
    result.__set_serverIp(ip::address_to_string(*event.server));
  } else if (event.timedOutServers != nullptr) {
    result.__set_serverIpList(addressTexts(*event.timedOutServers));
  }
  describeAccessPoint(result, context_);
  sendRecord(context_.context(), header, result);
}

void CallReporter::reportKav(const KavEventData& event) {
  pelvar::KavsdkHeader header = timedHeader(context_);
  pelvar::KavsdkKav result;
  describeOutcome(header, result, event.code, event.error, event.loginCount == 1);
  result.__set_responseTime(event.elapsed);
  result.__set_serverIp(ip::address_to_string(event.server));
  result.__set_channelCount(facts_.activeLinkCount());
  sendRecord(context_.context(), header, result);
}

void CallReporter::reportPeer(uint32_t uid, int32_t elapsedMs) {
  if (std::exchange(peerReported_, true)) return;
  pelvar::KavsdkHeader header = fullHeader(context_);
  header.__set_elapse(elapsedMs);
  pelvar::KavsdkPeer peer;
  peer.__set_peerUid(uid);
  sendRecord(context_.context(), header, peer);
}

void CallReporter::reportQuit() {
  pelvar::KavsdkQuit quit;
  sendRecord(context_.context(), fullHeader(context_), quit);
  context_.context().getReportService().logStats();
}

void CallReporter::onVideoFrameSize(bool local, uint32_t uid, int32_t width, int32_t height, int32_t /*elapsedMs*/) {
  if (local) {
    reportLocalFrame(width, height);
  } else {
    reportRemoteFrame(uid, width, height);
  }
}

void CallReporter::reportLocalFrame(int32_t width, int32_t height) {
  pelvar::KavsdkViLocalFrame frame;
  frame.__set_width(width);
  frame.__set_height(height);
  sendRecord(context_.context(), timedHeader(context_), frame);
}

void CallReporter::reportRemoteFrame(uint32_t uid, int32_t width, int32_t height) {
  pelvar::KavsdkViRemoteFrame frame;
  frame.__set_peerUid(uid);
  frame.__set_width(width);
  frame.__set_height(height);
  sendRecord(context_.context(), timedHeader(context_), frame);
}

void CallReporter::reportNetworkInformation(bool /*ipv6OnlyChanged*/, int32_t /*oldType*/, int32_t /*newType*/) {
  const network_info_t& network = context_.context().networkInfo();
  pelvar::KavsdkNetworkInformation information;
  information.__set_localIp(network.local_address());
  information.__set_networkType(network.type);
  information.__set_networkSubType(network.subtype);
  describeAccessPoint(information, context_);
  describeSignal(information, network);
  sendRecord(context_.context(), fullHeader(context_), information);
}

int CallReporter::reportRating(EngineContext& engine, const CmdCallRate& command) {
  if (engine.vendorKey().empty()) return -kErrInvalidVendorKey;
  if (command.callId.empty()) return -kErrInvalidArgument;
  pelvar::KavsdkHeader header;
  header.__set_sid(command.callId);
  pelvar::KavsdkRating rating;
  rating.__set_vk(engine.vendorKey());
  rating.__set_rating(command.rating);
  rating.__set_description(command.description);
  return sendRecord(engine, header, rating);
}

}  // namespace sorvan
