#include "media/bridge/log_callback.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "commons/queue/run_guarded.h"
#include "media/bridge/chat_engine_library.h"
#include "sorvan/event_handler_ex.h"

namespace sorvan {
namespace {

// The one callback that a trace service ever sees. It outlives them all, so a LogCallback can go at any time,
// whatever the library's threads are doing and whether or not the service still runs.
class TraceRelay final : public ITraceCallback {
 public:
  static TraceRelay& instance() {
    static auto& relay = *new TraceRelay;
    return relay;
  }

  void attach(ITraceCallback& target) {
    const std::lock_guard lock(mutex_);
    target_ = &target;
  }

  void detach(const ITraceCallback& target) {
    const auto isOtherThreadInside = [&](const auto& call) {
      return call.second == &target && call.first != std::this_thread::get_id();
    };
    std::unique_lock lock(mutex_);
    if (target_ == &target) target_ = nullptr;
    returned_.wait(lock, [&] { return std::none_of(calls_.begin(), calls_.end(), isOtherThreadInside); });
  }

  void onTrace(int level, const char* text, int length) override {
    std::unique_lock lock(mutex_);
    ITraceCallback* target = target_;
    if (!target || !calls_.emplace(std::this_thread::get_id(), target).second) return;
    lock.unlock();
    run_guarded("log callback", [&] { target->onTrace(level, text, length); });
    lock.lock();
    calls_.erase(std::this_thread::get_id());
    returned_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable returned_;
  ITraceCallback* target_ = nullptr;
  std::map<std::thread::id, const ITraceCallback*> calls_;
};

}  // namespace

LogCallback::LogCallback(IRtcEngineEventHandlerEx& handler) : handler_(handler) {
  TraceRelay::instance().attach(*this);
}

LogCallback::~LogCallback() { TraceRelay::instance().detach(*this); }

void LogCallback::onTrace(int level, const char* text, int length) { handler_.onUnusedEvent34(level, text, length); }

std::unique_ptr<LogCallback> createLogCallback(IRtcEngineEventHandlerEx* handler) {
  if (!handler || !ChatEngineLibrary::setTraceCallback(TraceRelay::instance())) return nullptr;
  return std::make_unique<LogCallback>(*handler);
}

}  // namespace sorvan
