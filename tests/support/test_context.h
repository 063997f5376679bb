#pragma once

#include <memory>
#include <string>
#include <utility>

#include "commons/monitor/network_monitor.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "engine/packets/commands.h"
#include "tests/support/event_recorder.h"
#include "tests/support/manual_time.h"
#include "tests/support/media_pump.h"
#include "tests/support/temp_folder.h"

namespace sorvan::test {

// Names no servers but the two that cannot be left out, and those on loopback where nothing listens.
inline Settings settingsWithoutServers() {
  return {.policy = {.address = "127.0.4.1", .port = 1}, .recording = {.address = "127.0.5.1", .port = 1}};
}

// The worker's side of an engine, run by the test's own thread on the manual clock. `events` is always up to date.
struct TestContext {
  static constexpr char kVendorKey[] = "0123456789";

  explicit TestContext(Settings settings = settingsWithoutServers())
      : engine(
            {.vendorKey = kVendorKey, .eventHandler = &events, .isExHandler = true, .settings = std::move(settings)}) {
    // Whatever network the machine is on.
    engine.getNetworkMonitor().updateNetworkInfo(
        {.ipv4 = "127.0.0.1", .ipv4_gateway = "127.0.0.1", .type = kNetworkLan});
  }

  ~TestContext() {
    stopService();
    engine.notification().stop(/*wait=*/true);
  }

  // `folder` is both the data folder and that of the configuration file.
  CallContext& startService() {
    CmdStartService command;
    command.dataDir = folder.path();
    engine.setDataDirectory(command);
    engine.addTaskContext(std::make_unique<CallContext>(engine, folder.path()));
    return call();
  }

  void stopService() { engine.removeTaskContext(CallContext::kTypeId); }

  CallContext& call() const { return *engine.getTaskContext<CallContext>(); }

  int join(const std::string& channel = "lobby", uint32_t uid = 0, const std::string& key = kVendorKey) const {
    CmdJoinChannel command;
    command.joinTime = tick_ms();
    command.channelKey = key;
    command.channelName = channel;
    command.uid = uid;
    return call().joinChannel(command);
  }

  int leave() const { return call().leaveChannel({}); }

  // As the application would, unless another source is named.
  void setParameters(const std::string& json) {
    const CallContext* context = engine.getTaskContext<CallContext>();
    const bool inCall = context != nullptr && context->isInCall();
    setParameters(json, inCall ? ParameterSource::applicationInCall : ParameterSource::application);
  }

  void setParameters(const std::string& json, ParameterSource source) {
    engine.getParameterRegistry().setParameters(json, source);
  }

  // The value as JSON text; empty when nobody answers.
  std::string getParameter(const std::string& key) {
    JsonWrapper answer;
    engine.getParameterRegistry().getParameters("[\"" + key + "\"]", answer);
    return answer.firstChild().toString();
  }

  MediaPump mediaPump;
  TempFolder folder;
  EventRecorder events;
  EngineContext engine;
  DrivenLoop loop{engine.eventEngine()};
  EventRecorder::KeptCurrent keptCurrent{events, engine.notification()};
};

}  // namespace sorvan::test
