#include "engine/api/running_engine.h"

#include <utility>

#include "commons/log/log.h"
#include "commons/platform/thread.h"
#include "commons/util/c_string.h"
#include "media/bridge/chat_engine_library.h"
#include "media/bridge/media_engine_context.h"

namespace sorvan {

RunningEngine::RunningEngine(const RtcEngineInitParamsEx& params)
    : context_({.vendorKey = or_empty(params.vendorKey),
                .eventHandler = params.eventHandler,
                .isExHandler = params.isExHandler,
                .reserved = params.reserved,
                .settings = settingsFromEnvironment(),
                .onNetworkReport = [this](const network_info_t& info) { networkReports_.forward(info); }}) {
  if (!context_.isValid()) return;
  if (!params.deviceId.empty()) context_.setDeviceDescription(params.deviceId);
  loadDeviceProfile(context_.deviceDescription());
  context_.setMediaEngineContext(createMediaEngineContext());
  channel_.emplace(context_);
  valid_ = channel_->isValid() && commands().startService(params) == kOk;
}

RunningEngine::~RunningEngine() { stopWorker(); }

void RunningEngine::startWorker() {
  networkReports_.sendTo(&commands());
  worker_ = std::thread([this] { run(); });
}

void RunningEngine::stopWorker() {
  networkReports_.sendTo(nullptr);
  if (!worker_.joinable()) return;
  commands().stopService();
  worker_.join();
}

void RunningEngine::loadDeviceProfile(const std::string& device) {
  JsonWrapper profile(ChatEngineLibrary::findChatEngineProfile(device.c_str()));
  if (profile.isValid()) context_.setProfile(std::move(profile));
}

void RunningEngine::run() {
  log(LogLevel::info, "Sorvan Rtc Engine started");
  set_thread_name("RtcEngineThread");
  context_.eventEngine().run();
  log(LogLevel::info, "Sorvan Rtc Engine stopped");
}

}  // namespace sorvan
