#include "engine/api/command_proxy.h"

#include <utility>

#include "commons/queue/async_call_queue.h"
#include "commons/time/clock.h"
#include "commons/util/c_string.h"
#include "engine/api/network_command.h"
#include "engine/packets/commands.h"

namespace sorvan {

int CommandProxy::send(const packet& command) {
  auto bytes = pack_to_string(command);
  if (!bytes) return -kErrInvalidArgument;
  return queue_.push(std::move(*bytes)) ? kOk : -kErrFailed;
}

int CommandProxy::call(const packet& command, JsonWrapper& result, int timeoutMs) {
  auto bytes = pack_to_string(command);
  if (!bytes) return -kErrInvalidArgument;
  const int outcome = queue_.push_and_wait(std::move(*bytes), result, timeoutMs);
  return outcome == async_call_queue::kTimedOut ? -kErrTimedOut : outcome;
}

int CommandProxy::startService(const RtcEngineInitParamsEx& params) {
  CmdStartService command;
  command.configDir = params.configDir;
  command.dataDir = params.dataDir;
  return send(command);
}

int CommandProxy::stopService() { return send(CmdStopService()); }

int CommandProxy::joinChannel(const char* channelKey, const char* channelName, const char* info, uint32_t uid) {
  CmdJoinChannel command;
  command.joinTime = tick_ms();
  command.channelKey = or_empty(channelKey);
  command.channelName = or_empty(channelName);
  command.info = or_empty(info);
  command.uid = uid;
  return send(command);
}

int CommandProxy::leaveChannel() { return send(CmdLeaveChannel()); }

int CommandProxy::setParameters(const char* parameters) {
  if (is_null_or_empty(parameters)) return -kErrInvalidArgument;
  CmdSetParameters command;
  command.parameters = parameters;
  return send(command);
}

int CommandProxy::getParameters(const char* keys, JsonWrapper& result, int timeoutMs) {
  CmdGetParameters command;
  command.keys = or_empty(keys);
  return call(command, result, timeoutMs);
}

int CommandProxy::setProfile(const char* profile, bool merge) {
  CmdSetProfile command;
  command.profile = or_empty(profile);
  command.merge = merge;
  return send(command);
}

int CommandProxy::getProfile(JsonWrapper& result, int timeoutMs) { return call(CmdGetProfile(), result, timeoutMs); }

int CommandProxy::setNetworkInfo(const network_info_t& info) { return send(toCommand(info)); }

int CommandProxy::startEchoTest() {
  CmdEchoTest command;
  command.start = true;
  return send(command);
}

int CommandProxy::stopEchoTest() { return send(CmdEchoTest()); }

int CommandProxy::callRate(const char* callId, int rating, const char* description) {
  CmdCallRate command;
  command.callId = or_empty(callId);
  command.rating = rating;
  command.description = or_empty(description);
  return send(command);
}

int CommandProxy::setVideoCanvas(const VideoCanvas& canvas) {
  CmdSetVideoCanvas command;
  command.uid = canvas.uid;
  command.view = reinterpret_cast<uintptr_t>(canvas.view);
  command.renderMode = canvas.renderMode;
  return send(command);
}

int CommandProxy::sendVendorMessage(const char* data, size_t length) {
  CmdVendorMessage command;
  command.data.assign(data, length);
  return send(command);
}

int CommandProxy::sendReportMessage(const char* data, size_t length, int reserved) {
  CmdReportMessage command;
  command.data.assign(data, length);
  command.reserved = reserved;
  return send(command);
}

int CommandProxy::reportWebAgentVideoStats(const WebAgentVideoStats& stats) {
  CmdWebAgentVideoStats command;
  CmdWebAgentVideoStats::fields(command) = CmdWebAgentVideoStats::fields(stats);
  return send(command);
}

}  // namespace sorvan
