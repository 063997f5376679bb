#pragma once

#include <cstddef>
#include <cstdint>

#include "sorvan/json_fwd.h"
#include "sorvan/rtc_engine_ex.h"

namespace sorvan {

class async_call_queue;
class packet;

// Packs commands onto a queue to the worker thread, for any number of threads at once. A null text counts as empty.
class CommandProxy {
 public:
  explicit CommandProxy(async_call_queue& queue) : queue_(queue) {}

  // 0 when the command is queued, -kErrInvalidArgument when it is too long for the format, -kErrFailed when the worker
  // could not be woken.
  int send(const packet& command);

  // Also waits for the worker's answer; -kErrTimedOut leaves `result` alone.
  int call(const packet& command, JsonWrapper& result, int timeoutMs);

  int startService(const RtcEngineInitParamsEx& params);
  int stopService();
  int joinChannel(const char* channelKey, const char* channelName, const char* info, uint32_t uid);
  int leaveChannel();
  int setParameters(const char* parameters);
  int getParameters(const char* keys, JsonWrapper& result, int timeoutMs);
  int setProfile(const char* profile, bool merge);
  int getProfile(JsonWrapper& result, int timeoutMs);
  int setNetworkInfo(const network_info_t& info);
  int startEchoTest();
  int stopEchoTest();
  int callRate(const char* callId, int rating, const char* description);
  int setVideoCanvas(const VideoCanvas& canvas);
  int sendVendorMessage(const char* data, size_t length);
  int sendReportMessage(const char* data, size_t length, int reserved);
  int reportWebAgentVideoStats(const WebAgentVideoStats& stats);

 private:
  async_call_queue& queue_;
};

}  // namespace sorvan
