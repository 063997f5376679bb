#include "engine/api/log_service_share.h"

#include <mutex>

#include "commons/log/log_service.h"
#include "commons/util/path.h"
#include "media/bridge/chat_engine_library.h"

namespace sorvan {
namespace {

constexpr char kLogFileName[] = "sorvansdk.log";

// Held while the service is opened or withdrawn, so that an engine that starts never adopts one that is not open yet or
// about to stop. A service that is being opened has no callback, so the application is never called under it.
constinit std::mutex sharesMutex;
constinit int shares = 0;

}  // namespace

LogServiceShare::LogServiceShare(const std::string& dataDir) {
  const std::lock_guard lock(sharesMutex);
  ChatEngineLibrary::startTrace(joinPath(dataDir, kLogFileName), kMaxLogFileSize);
  ++shares;
}

LogServiceShare::~LogServiceShare() {
  // The service stops with its last reference, after the lock is given up: it may pass a last line to the application.
  const auto service = get_log_sink();
  const std::lock_guard lock(sharesMutex);
  if (--shares == 0) stop_log_service();
}

}  // namespace sorvan
