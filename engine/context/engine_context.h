#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commons/event/event_engine.h"
#include "engine/context/events/rtc_engine_notification.h"
#include "engine/context/parameters/parameter_registry.h"
#include "engine/context/settings.h"
#include "engine/context/task_context.h"
#include "sorvan/json_wrapper.h"
#include "sorvan/network_info.h"
#include "sorvan/video_profile.h"

namespace sorvan {

class CacheManager;
class dns_request_handle;
class dns_resolver;
class IMediaEngineContext;
class IPacketObserver;
class IRtcEngineEventHandler;
class NetworkMonitor;
class ReportService;
struct CmdStartService;

struct EngineContextParams {
  std::string vendorKey;
  IRtcEngineEventHandler* eventHandler = nullptr;  // null for no events
  bool isExHandler = false;
  int32_t reserved = 0;
  Settings settings;
  // Hears of each change of the network on the monitor's own thread, from construction until destruction, and has to
  // carry it to the worker. May be empty.
  std::function<void(const network_info_t&)> onNetworkReport;
};

// What all components of one engine share. It is built before the worker thread starts and destroyed after that thread
// has ended; in between only the worker uses it, except where an operation says otherwise.
class EngineContext {
 public:
  using ResolveCallback = std::function<void(int error, const std::vector<std::string>& addresses)>;

  explicit EngineContext(EngineContextParams params);
  ~EngineContext();

  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  // False when the system had no room for an event loop or the notification thread. Such a context is only good for
  // destroying.
  bool isValid() const { return eventEngine_.is_valid() && notification_.isValid(); }

  // These never change, so any thread may read them.
  const std::string& vendorKey() const { return vendorKey_; }
  const Settings& settings() const { return settings_; }
  int32_t reserved() const { return reserved_; }

  // The system's own description of itself, unless the application names the device.
  const std::string& deviceDescription() const { return deviceDescription_; }
  void setDeviceDescription(std::string description) { deviceDescription_ = std::move(description); }

  const std::string& dataDirectory() const { return dataDirectory_; }
  // True when a stored cache was read from the folder.
  bool setDataDirectory(const CmdStartService& command);

  event_engine& eventEngine() { return eventEngine_; }
  // The loop ends once the callback in progress has returned.
  void stopEventLoop() { eventEngine_.break_loop(); }

  RtcEngineNotification& notification() { return notification_; }
  ParameterRegistry& getParameterRegistry() { return parameters_; }

  CacheManager& cacheManager() { return *cacheManager_; }
  // Made when it is first needed.
  ReportService& getReportService();

  NetworkMonitor& getNetworkMonitor() { return *networkMonitor_; }
  const network_info_t& networkInfo() const;
  // AF_INET6 on a network that has nothing else, otherwise AF_INET.
  int preferredAddressFamily() const;

  // Looks up the IPv4 addresses of `host`, one lookup for each owner at a time. Destroying the handle cancels it; null
  // means that none is under way. With `useCache`, `done` may run before this returns, or never: see
  // CacheManager::resolve(). An empty `host` is not looked up.
  [[nodiscard]] std::unique_ptr<dns_request_handle> resolveHost(const void* owner, const std::string& host,
                                                                ResolveCallback done, bool useCache);

  // The device's profile from the media library, as the application has replaced or extended it. It may hold no tree.
  const JsonWrapper& getProfile() const { return profile_; }
  void setProfile(JsonWrapper profile);

  // From any thread. False, with `out` untouched, for an unknown id.
  bool getVideoProfile(int32_t id, VideoProfile& out) const;

  // Null until the engine's start has given it one.
  IMediaEngineContext* mediaEngineContext() const { return mediaEngineContext_.get(); }
  void setMediaEngineContext(std::unique_ptr<IMediaEngineContext> context);

  // From any thread. Null when the application has none.
  IPacketObserver* packetObserver() const { return packetObserver_; }
  void setPacketObserver(IPacketObserver* observer) { packetObserver_ = observer; }

  // Destroys an older context of the same type.
  void addTaskContext(std::unique_ptr<ITaskContext> task);
  bool removeTaskContext(int32_t typeId);
  ITaskContext* getTaskContext(int32_t typeId) const;

  template <class Task>
  Task* getTaskContext() const {
    return static_cast<Task*>(getTaskContext(Task::kTypeId));
  }

  [[gnu::format(printf, 3, 4)]] void notify(int32_t code, const char* format, ...);

 private:
  const std::string vendorKey_;
  const Settings settings_;
  const int32_t reserved_;
  std::string deviceDescription_;
  std::string dataDirectory_;
  std::atomic<IPacketObserver*> packetObserver_ = nullptr;

  JsonWrapper profile_;
  // All that the video profiles need of profile_, kept apart for other threads. In bit/s; below 1 for none.
  std::atomic<int32_t> videoBitrateOverride_ = 0;

  // Each of these may use those above it until it is gone.
  event_engine eventEngine_;
  std::unique_ptr<dns_resolver> resolver_;
  std::unique_ptr<CacheManager> cacheManager_;
  RtcEngineNotification notification_;
  ParameterRegistry parameters_;
  std::unique_ptr<IMediaEngineContext> mediaEngineContext_;
  std::unique_ptr<NetworkMonitor> networkMonitor_;
  std::unique_ptr<ReportService> reportService_;
  std::map<int32_t, std::unique_ptr<ITaskContext>> taskContexts_;
};

}  // namespace sorvan
