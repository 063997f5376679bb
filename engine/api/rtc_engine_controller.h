#pragma once

#include "commons/packet/event_dispatcher.h"
#include "commons/signal/has_slots.h"
#include "engine/packets/commands.h"
#include "sorvan/json_fwd.h"

namespace sorvan {

class async_call_queue;
class CallContext;
class EngineContext;
struct perf_counter_data;

// Carries out the application's commands on the worker thread, and reports their outcomes.
class RtcEngineController : public sigslot::has_slots {
 public:
  explicit RtcEngineController(EngineContext& context);

  const event_dispatcher& dispatcher() const { return dispatcher_; }

  // The queue through which waiting callers are answered.
  void setApiQueue(async_call_queue& queue) { apiQueue_ = &queue; }

 private:
  void onStartService(const CmdStartService& command);
  void onStopService(const CmdStopService& command);
  void onJoinChannel(CmdJoinChannel& command);
  void onLeaveChannel(const CmdLeaveChannel& command);
  void onSetParameters(const CmdSetParameters& command);
  void onGetParameters(const CmdGetParameters& command);
  void onEchoTest(const CmdEchoTest& command);
  void onCallRate(const CmdCallRate& command);
  void onSetProfile(const CmdSetProfile& command);
  void onGetProfile(const CmdGetProfile& command);
  void onNetworkInfo(const CmdNetworkInfo& command);
  void onSetVideoCanvas(const CmdSetVideoCanvas& command);
  void onVendorMessage(CmdVendorMessage& command);
  void onReportMessage(const CmdReportMessage& command);
  void onWebAgentVideoStats(const CmdWebAgentVideoStats& command);

  void collectApiQueueStats(perf_counter_data& total);
  void collectNotificationQueueStats(perf_counter_data& total);

  // Null before the service has started and after it has stopped.
  CallContext* call() const;
  bool isInCall() const;
  int changeProfile(const CmdSetProfile& command);
  void report(const char* api, int result);
  void reply(JsonWrapper& answer);

  EngineContext& context_;
  event_dispatcher dispatcher_;
  async_call_queue* apiQueue_ = nullptr;
};

}  // namespace sorvan
