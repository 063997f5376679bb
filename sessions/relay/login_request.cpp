#include "sessions/relay/login_request.h"

#include "commons/monitor/network_type.h"
#include "commons/time/clock.h"
#include "commons/util/format.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "engine/context/engine_profile.h"
#include "engine/context/version.h"
#include "sessions/relay/from_this_user.h"

namespace sorvan {
namespace {

constexpr char kClientKind[] = "5";
constexpr int32_t kDefaultDeviceBitrate = 540000;

// In bit/s: the application's limit, else the device's; below 1 for none.
int32_t bitrateLimit(const CallContext& call) {
  if (const int32_t limit = call.parameters().video.bitrateLimit.value(); limit > 0) return limit;
  return getQoappFlag(call.context(), false) ? getMaxBitRateSupported(call.context(), kDefaultDeviceBitrate) : 0;
}

std::map<uint32_t, std::string> loginDetail(const CallContext& call, uint32_t streams) {
  std::map<uint32_t, std::string> detail{
      {LoginDetail::kSdkVersion, getSdkVersion()},
      {LoginDetail::kSystem, call.context().deviceDescription()},
      {LoginDetail::kSid, call.sessionId()},
      {LoginDetail::kStreams, std::to_string(streams)},
      {LoginDetail::kChannelProfile, std::to_string(call.parameters().session.channelProfile.value())},
      {LoginDetail::kClientKind, kClientKind},
      {LoginDetail::kChannelName, call.channelName()},
  };
  const network_info_t& network = call.context().networkInfo();
  if (network.type != kNetworkUnknown) detail[LoginDetail::kNetworkType] = getNetworkTypeName(network.type);
  if (!network.local_address().empty()) detail[LoginDetail::kLocalAddress] = network.local_address();
  if (const int32_t limit = bitrateLimit(call); limit > 0) {
    detail[LoginDetail::kBitrateLimit] = format(R"({"bitrateLimit":%d})", limit);
  }
  return detail;
}

}  // namespace

PLoginKav_v5 makeLoginRequest(const CallContext& call, uint32_t streams, const std::string& ticket) {
  auto request = fromThisUser<PLoginKav_v5>(call);
  request.proto = PLoginKav_v5::kProto;
  request.ts = now_ms();
  request.detail = loginDetail(call, streams);
  request.ticket = ticket;
  return request;
}

}  // namespace sorvan
