#include <utility>

#include "commons/log/log.h"
#include "commons/platform/folders.h"
#include "engine/api/rtc_engine.h"
#include "engine/api/running_engine.h"
#include "engine/api/without_throwing.h"
#include "engine/context/version.h"
#include "media/bridge/log_callback.h"
#include "sorvan/event_handler_ex.h"

namespace sorvan {
namespace {

RtcEngineInitParamsEx withFolders(RtcEngineInitParamsEx params) {
  if (params.configDir.empty() || params.dataDir.empty()) {
    params.configDir = get_current_directory();
    params.dataDir = get_app_data_directory();
  }
  return params;
}

}  // namespace

RtcEngine::RtcEngine() noexcept = default;

RtcEngine::~RtcEngine() { shutDown(); }

int RtcEngine::initialize(const RtcEngineInitParams& params) {
  return initializeEx({.eventHandler = params.eventHandler, .vendorKey = params.vendorKey});
}

int RtcEngine::initializeEx(const RtcEngineInitParamsEx& params) {
  if (running_.enter()) return kOk;
  const int result = withoutThrowing([&] { return start(withFolders(params)); });
  if (result != kOk) shutDown();
  return result;
}

// A handler that is still running cannot know of the release, so the bare object stays until it has returned.
void RtcEngine::release() {
  withoutThrowing([this] {
    const std::shared_ptr<RtcEngine> self(this);
    if (const auto running = running_.enter()) running->context().notification().keepAliveForHandler(self);
    shutDown();
    return kOk;
  });
}

void RtcEngine::releaseAndWait() {
  stop(/*waitNotifications=*/true);
  release();
}

int RtcEngine::enableLogCallback(bool enabled) {
  if (!enabled) {
    replaceLogCallback(nullptr);
    return kOk;
  }
  return whileRunning([this](RunningEngine& running) -> int {
    const auto& notification = running.context().notification();
    if (!notification.isExHandler()) return -kErrInvalidArgument;
    replaceLogCallback(createLogCallback(static_cast<IRtcEngineEventHandlerEx*>(notification.getEventHandler())));
    return kOk;
  });
}

int RtcEngine::start(const RtcEngineInitParamsEx& params) {
  logShare_.emplace(params.dataDir);
  log(LogLevel::info, "Sorvan Rtc Engine ver %s build %d, built on %s %s", kSdkVersion.text, kSdkVersion.build,
      kSdkVersion.date, kSdkVersion.time);

  auto built = std::make_unique<RunningEngine>(params);
  RunningEngine& running = *built;
  // Before the worker starts, since the handler may call the engine from the first event on.
  running_.open(std::move(built));
  if (!running.isValid()) return -kErrFailed;
  running.startWorker();
  return kOk;
}

void RtcEngine::stop(bool waitNotifications) {
  // The worker outlasts the callers that are still inside, so that one who waits for it is answered.
  const auto running = running_.close();
  if (!running) return;
  running->stopWorker();
  if (waitNotifications) running->context().notification().stop(/*wait=*/true);
}

void RtcEngine::shutDown() {
  stop(/*waitNotifications=*/false);
  logShare_.reset();
  replaceLogCallback(nullptr);
}

void RtcEngine::replaceLogCallback(std::unique_ptr<LogCallback> callback) {
  // The former one dies with the argument, outside the lock: it waits for the handler, which may call this.
  const std::lock_guard lock(logCallbackMutex_);
  logCallback_.swap(callback);
}

}  // namespace sorvan
