#include "engine/api/rtc_engine_controller.h"

#include <memory>
#include <utility>

#include "commons/log/log_service.h"
#include "commons/monitor/network_monitor.h"
#include "commons/queue/async_call_queue.h"
#include "engine/api/network_command.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "media/bridge/chat_engine_library.h"
#include "media/bridge/media_engine.h"
#include "media/call/call_manager.h"
#include "report/channel/report_service.h"
#include "report/reporter/call_reporter.h"
#include "sorvan/error_code.h"

namespace sorvan {

RtcEngineController::RtcEngineController(EngineContext& context) : context_(context) {
  dispatcher_.bind(this, &RtcEngineController::onStartService);
  dispatcher_.bind(this, &RtcEngineController::onStopService);
  dispatcher_.bind(this, &RtcEngineController::onJoinChannel);
  dispatcher_.bind(this, &RtcEngineController::onLeaveChannel);
  dispatcher_.bind(this, &RtcEngineController::onSetParameters);
  dispatcher_.bind(this, &RtcEngineController::onGetParameters);
  dispatcher_.bind(this, &RtcEngineController::onEchoTest);
  dispatcher_.bind(this, &RtcEngineController::onCallRate);
  dispatcher_.bind(this, &RtcEngineController::onSetProfile);
  dispatcher_.bind(this, &RtcEngineController::onGetProfile);
  dispatcher_.bind(this, &RtcEngineController::onNetworkInfo);
  dispatcher_.bind(this, &RtcEngineController::onSetVideoCanvas);
  dispatcher_.bind(this, &RtcEngineController::onVendorMessage);
  dispatcher_.bind(this, &RtcEngineController::onReportMessage);
  dispatcher_.bind(this, &RtcEngineController::onWebAgentVideoStats);
}

void RtcEngineController::onStartService(const CmdStartService& command) {
  context_.setDataDirectory(command);
  context_.addTaskContext(std::make_unique<CallContext>(context_, command.configDir));
  call()->signals().collectQueueStats.connect(this, &RtcEngineController::collectApiQueueStats);
  call()->signals().collectTaskStats.connect(this, &RtcEngineController::collectNotificationQueueStats);
  report("rtc.api.start_engine", kOk);
}

void RtcEngineController::onStopService(const CmdStopService& /*command*/) {
  context_.removeTaskContext(CallContext::kTypeId);
  context_.stopEventLoop();
  report("rtc.api.stop_engine", kOk);
}

void RtcEngineController::onJoinChannel(CmdJoinChannel& command) {
  if (command.channelKey.empty()) command.channelKey = context_.vendorKey();
  report("rtc.api.join_channel", call() != nullptr ? call()->joinChannel(command) : -kErrNotInitialized);
}

void RtcEngineController::onLeaveChannel(const CmdLeaveChannel& command) {
  const int result = call() != nullptr ? call()->leaveChannel(command) : -kErrNotInitialized;
  flush_log();
  report("rtc.api.leave_channel", result);
}

void RtcEngineController::onSetParameters(const CmdSetParameters& command) {
  const auto source = isInCall() ? ParameterSource::applicationInCall : ParameterSource::application;
  context_.getParameterRegistry().setParameters(command.parameters, source);
}

void RtcEngineController::onGetParameters(const CmdGetParameters& command) {
  JsonWrapper answer;
  context_.getParameterRegistry().getParameters(command.keys, answer);
  reply(answer);
}

void RtcEngineController::onEchoTest(const CmdEchoTest& command) {
  if (command.start) {
    report("rtc.api.start_echo_test", call() != nullptr ? call()->startEchoTest() : -kErrNotInitialized);
    return;
  }
  const int result = call() != nullptr ? call()->stopEchoTest() : -kErrNotInitialized;
  flush_log();
  report("rtc.api.stop_echo_test", result);
}

void RtcEngineController::onCallRate(const CmdCallRate& command) {
  report("rtc.api.rate", CallReporter::reportRating(context_, command));
}

void RtcEngineController::onSetProfile(const CmdSetProfile& command) {
  report("rtc.api.set_profile", changeProfile(command));
}

void RtcEngineController::onGetProfile(const CmdGetProfile& /*command*/) {
  JsonWrapper answer = context_.getProfile();
  reply(answer);
}

void RtcEngineController::onNetworkInfo(const CmdNetworkInfo& command) {
  context_.getNetworkMonitor().updateNetworkInfo(toNetworkInfo(command));
}

void RtcEngineController::onSetVideoCanvas(const CmdSetVideoCanvas& command) {
  auto* view = reinterpret_cast<void*>(command.view);
  ChatEngineLibrary::userManagerBindUserView(command.uid, view, command.renderMode, /*flags=*/0);
  if (call() != nullptr && call()->mediaEngine() != nullptr) call()->mediaEngine()->startRender(command.uid);
  report("rtc.api.set_video_canvas", kOk);
}

void RtcEngineController::onVendorMessage(CmdVendorMessage& command) {
  if (isInCall()) {
    call()->callManager()->sendVendorMessage(std::move(command.data));
  } else {
    log(LogLevel::error, "failed to send vendor message due to not in call");
  }
}

void RtcEngineController::onReportMessage(const CmdReportMessage& command) {
  constexpr int32_t kResendBudget = 3;
  report("rtc.api.send_report_message",
         command.data.empty() ? -kErrInvalidArgument : context_.getReportService().report(command.data, kResendBudget));
}

void RtcEngineController::onWebAgentVideoStats(const CmdWebAgentVideoStats& command) {
  if (!isInCall()) {
    log(LogLevel::error, "failed to report web agent video stats");
  } else if (CallReporter* reporter = call()->reporter()) {
    reporter->reportWebAgentVideoStats(command);
  }
}

void RtcEngineController::collectApiQueueStats(perf_counter_data& total) {
  perf_counter_data own;
  if (apiQueue_ != nullptr && apiQueue_->get_perf_counter(own)) total.add(own);
}

void RtcEngineController::collectNotificationQueueStats(perf_counter_data& total) {
  perf_counter_data own;
  if (context_.notification().getQueuePerfCounter(own)) total.add(own);
}

CallContext* RtcEngineController::call() const { return context_.getTaskContext<CallContext>(); }

bool RtcEngineController::isInCall() const { return call() != nullptr && call()->isInCall(); }

int RtcEngineController::changeProfile(const CmdSetProfile& command) {
  JsonWrapper given(command.profile.c_str());
  if (!given.isValid() && !command.profile.empty()) return -kErrInvalidArgument;
  JsonWrapper profile = command.merge ? context_.getProfile() : JsonWrapper();
  profile.merge(given);
  context_.setProfile(std::move(profile));
  return kOk;
}

void RtcEngineController::report(const char* api, int result) {
  context_.notification().onApiCallExecuted(api, result);
}

void RtcEngineController::reply(JsonWrapper& answer) {
  if (apiQueue_ != nullptr) apiQueue_->reply(answer);
}

}  // namespace sorvan
