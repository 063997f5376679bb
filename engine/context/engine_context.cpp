/*
 * Builds and holds the services that an engine's components share: the event loop, name lookup,
 * caches, notifications, parameters and task contexts. The constructor stops early when the loop
 * or the notification thread could not be had, which leaves the pointer members null. Later the
 * worker fills in the data directory, the profile and the media engine's context. setProfile()
 * boils the profile down to one atomic bitrate, and getVideoProfile() takes only that from it, so
 * other threads never touch the JSON tree.
 */
#include "engine/context/engine_context.h"

#include <netinet/in.h>

#include <cstdarg>
#include <cstdio>
#include <utility>

#include "commons/log/log.h"
#include "commons/monitor/network_monitor.h"
#include "commons/net/dns_resolver.h"
#include "commons/platform/system_info.h"
#include "commons/util/units.h"
#include "engine/context/engine_profile.h"
#include "engine/context/loop_priorities.h"
#include "engine/context/video_profiles.h"
#include "engine/packets/commands.h"
#include "media/bridge/media_engine_context.h"
#include "report/cache/cache_manager.h"
#include "report/channel/report_service.h"

namespace sorvan {

EngineContext::EngineContext(EngineContextParams params)
    : vendorKey_(std::move(params.vendorKey)),
      settings_(std::move(params.settings)),
      reserved_(params.reserved),
      deviceDescription_(get_os_version_string()),
      notification_(params.eventHandler, params.isExHandler),
      parameters_(notification_) {
  if (!isValid()) return;
  eventEngine_.set_priorities(kLoopPriorities);
  resolver_ = std::make_unique<dns_resolver>();
  cacheManager_ = std::make_unique<CacheManager>(*this);
  // Comes last, because its reports may begin on another thread before the constructor has
  // returned.
  networkMonitor_ = std::make_unique<NetworkMonitor>(std::move(params.onNetworkReport));
}

// Removes the contexts one by one rather than leaving them to the map's destructor, so that each
// is detached from notification_ before it is destroyed.
EngineContext::~EngineContext() {
  while (!taskContexts_.empty()) removeTaskContext(taskContexts_.begin()->first);
}

bool EngineContext::setDataDirectory(const CmdStartService& command) {
  // open() is given no path, so the directory is stored first, where the manager can find it
  // through this context.
  dataDirectory_ = command.dataDir;
  return cacheManager_->open();
}

ReportService& EngineContext::getReportService() {
  if (!reportService_) reportService_ = std::make_unique<ReportService>(*this);
  return *reportService_;
}

const network_info_t& EngineContext::networkInfo() const { return networkMonitor_->networkInfo(); }

int EngineContext::preferredAddressFamily() const { return networkInfo().is_ipv6_only() ? AF_INET6 : AF_INET; }

std::unique_ptr<dns_request_handle> EngineContext::resolveHost(const void* owner, const std::string& host,
                                                               ResolveCallback done, bool useCache) {
  if (host.empty()) return nullptr;
  if (useCache) return cacheManager_->resolve(owner, host, std::move(done));
  resolver_->resolve(owner, std::move(done), eventEngine_.base(), host, AF_INET, SOCK_STREAM, IPPROTO_TCP, 0);
  return std::make_unique<dns_request_handle>(*resolver_, owner);
}

void EngineContext::setProfile(JsonWrapper profile) {
  profile_ = std::move(profile);
  // Both helpers read the profile through this context, so profile_ has to be replaced before they
  // run. Without the flag, or without a rate, this gives 0 and the video profiles keep their own
  // bitrates.
  videoBitrateOverride_ = getQoappFlag(*this, false) ? getMaxBitRateSupported(*this, 0) : 0;
}

bool EngineContext::getVideoProfile(int32_t id, VideoProfile& out) const {
  if (!findVideoProfile(id, out)) return false;
  // Loaded once, so that the value tested is also the value used, even if setProfile() stores
  // another meanwhile.
  if (const int32_t bitrate = videoBitrateOverride_; bitrate > 0) out.bitrate = bitrate / kBitsPerKilobit;
  return true;
}

void EngineContext::setMediaEngineContext(std::unique_ptr<IMediaEngineContext> context) {
  mediaEngineContext_ = std::move(context);
}

void EngineContext::addTaskContext(std::unique_ptr<ITaskContext> task) {
  const int32_t typeId = task->typeId();
  // emplace() would leave an existing entry in place and drop the new context, so the old one has
  // to go first.
  removeTaskContext(typeId);
  notification_.attachTaskContext(task.get());
  taskContexts_.emplace(typeId, std::move(task));
}

bool EngineContext::removeTaskContext(int32_t typeId) {
  // The extracted node keeps the context alive until this returns, so the notification detaches an
  // object that still exists.
  const auto removed = taskContexts_.extract(typeId);
  if (removed) notification_.detachTaskContext(removed.mapped().get());
  return !removed.empty();
}

ITaskContext* EngineContext::getTaskContext(int32_t typeId) const {
  const auto found = taskContexts_.find(typeId);
  return found == taskContexts_.end() ? nullptr : found->second.get();
}

void EngineContext::notify(int32_t code, const char* format, ...) {
  char text[kMaxLogLineLength + 1];
  va_list values;
  va_start(values, format);
  // A text longer than kMaxLogLineLength is cut there and still ends in a zero.
  std::vsnprintf(text, sizeof text, format, values);
  va_end(values);
  notification_.notify(code, text);
}

}  // namespace sorvan
