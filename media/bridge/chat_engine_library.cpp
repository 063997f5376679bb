#include "media/bridge/chat_engine_library.h"

#include <atomic>
#include <memory>
#include <utility>

#include "commons/log/log_service.h"
#include "commons/platform/shared_library.h"
#include "media/bridge/trace_sink.h"
#include "sorvan/media/media_library.h"

namespace sorvan {
namespace {

constexpr char kLibraryName[] = "libSorvanRTCEngine.so";

struct Exports {
  explicit Exports(shared_library opened) : library(std::move(opened)) {
    find(createChatEngine, "createChatEngine");
    find(createTraceService, "createTraceService");
    find(findChatEngineProfile, "findChatEngineProfile");
    find(getChatEngineVersionEx, "getChatEngineVersionEx");
    find(userManagerPendingView, "userManagerPendingView");
    find(userManagerBindUserView, "userManagerBindUserView");
    find(userManagerClearUserViews, "userManagerClearUserViews");
    find(setVideoRenderFactory, "setVideoRenderFactory");
  }

  template <class Function>
  void find(Function*& function, const char* name) {
    function = library.find<Function>(name);
  }

  shared_library library;
  decltype(::createChatEngine)* createChatEngine = nullptr;
  decltype(::createTraceService)* createTraceService = nullptr;
  decltype(::findChatEngineProfile)* findChatEngineProfile = nullptr;
  decltype(::getChatEngineVersionEx)* getChatEngineVersionEx = nullptr;
  decltype(::userManagerPendingView)* userManagerPendingView = nullptr;
  decltype(::userManagerBindUserView)* userManagerBindUserView = nullptr;
  decltype(::userManagerClearUserViews)* userManagerClearUserViews = nullptr;
  decltype(::setVideoRenderFactory)* setVideoRenderFactory = nullptr;
};

// Never destroyed: the library's threads may still be running while the host exits.
constinit std::atomic<const Exports*> loaded = nullptr;

template <class Function>
Function* exported(Function* Exports::*member) {
  const Exports* exports = loaded.load();
  return exports ? exports->*member : nullptr;
}

shared_library openLibrary() {
  if (const std::string folder = get_module_directory(); !folder.empty()) {
    if (shared_library beside(folder + '/' + kLibraryName); beside) return beside;
  }
  return shared_library(kLibraryName);
}

}  // namespace

bool ChatEngineLibrary::load() {
  if (loaded.load()) return true;

  auto exports = std::make_unique<Exports>(openLibrary());
  if (!exports->createChatEngine) {
    log(LogLevel::fatal, "[che] Failed to load chat engine");
    return false;
  }
  // A thread that loses this race drops only its own reference to the library.
  if (const Exports* none = nullptr; loaded.compare_exchange_strong(none, exports.get())) {
    [[maybe_unused]] const Exports* kept = exports.release();
    int build = 0;
    const char* version = getChatEngineVersionEx(build);
    log(LogLevel::info, "[che] Chat engine ver %s build %d loaded", version, build);
  }
  return true;
}

IChatEngine* ChatEngineLibrary::createChatEngine(const char* profile, void* context) {
  auto* function = exported(&Exports::createChatEngine);
  return function ? function(profile, context) : nullptr;
}

const char* ChatEngineLibrary::findChatEngineProfile(const char* deviceId) {
  auto* function = exported(&Exports::findChatEngineProfile);
  return function ? function(deviceId) : nullptr;
}

const char* ChatEngineLibrary::getChatEngineVersionEx(int& build) {
  auto* function = exported(&Exports::getChatEngineVersionEx);
  const char* version = function ? function(&build) : nullptr;
  return version ? version : "";
}

void ChatEngineLibrary::userManagerPendingView(void* priv, void* view, uint32_t uid) {
  if (auto* function = exported(&Exports::userManagerPendingView)) function(priv, view, uid);
}

void ChatEngineLibrary::userManagerBindUserView(uint32_t uid, void* view, int renderMode, uint32_t flags) {
  if (auto* function = exported(&Exports::userManagerBindUserView)) function(uid, view, renderMode, flags);
}

void ChatEngineLibrary::userManagerClearUserViews() {
  if (auto* function = exported(&Exports::userManagerClearUserViews)) function();
}

int ChatEngineLibrary::setVideoRenderFactory(void* factory) {
  auto* function = exported(&Exports::setVideoRenderFactory);
  if (!function) return -kErrFailed;
  function(factory);
  return kOk;
}

bool ChatEngineLibrary::startTrace(const std::string& path, uint32_t maxSize) {
  return open_log_file(path, maxSize, []() -> std::shared_ptr<log_sink> {
    auto* create = load() ? exported(&Exports::createTraceService) : nullptr;
    ITraceService* service = create ? create() : nullptr;
    return service ? std::make_shared<TraceSink>(*service) : nullptr;
  });
}

bool ChatEngineLibrary::setTraceCallback(ITraceCallback& callback) {
  const auto sink = std::dynamic_pointer_cast<TraceSink>(get_log_sink());
  if (sink) sink->setCallback(callback);
  return sink != nullptr;
}

}  // namespace sorvan
