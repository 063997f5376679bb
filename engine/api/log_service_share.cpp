#include "engine/api/log_service_share.h"

#include <mutex>

#include "commons/log/log_service.h"
#include "commons/util/path.h"
#include "media/bridge/chat_engine_library.h"

namespace sorvan {
namespace {

constexpr char kLogFileName[] = "sorvansdk.log";

// Held across opening and stopping, so that an engine that starts never adopts a service that is about to stop.
// Nothing that logs takes it.
constinit std::mutex sharesMutex;
constinit int shares = 0;

}  // namespace

LogServiceShare::LogServiceShare(const std::string& dataDir) {
  const std::lock_guard lock(sharesMutex);
  ChatEngineLibrary::startTrace(joinPath(dataDir, kLogFileName), kMaxLogFileSize);
  ++shares;
}

LogServiceShare::~LogServiceShare() {
  const std::lock_guard lock(sharesMutex);
  if (--shares == 0) stop_log_service();
}

}  // namespace sorvan
