#include "commons/log/log_service.h"

#include <mutex>
#include <utility>

namespace sorvan {
namespace {

// Hands out references, so that the sink is never called, nor destroyed, under the lock.
class sink_slot {
 public:
  std::shared_ptr<log_sink> get() const {
    const std::lock_guard lock(mutex_);
    return sink_;
  }

  bool put_if_empty(const std::shared_ptr<log_sink>& sink) {
    const std::lock_guard lock(mutex_);
    if (sink_) return false;
    sink_ = sink;
    return true;
  }

  std::shared_ptr<log_sink> take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(sink_, nullptr);
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<log_sink> sink_;
};

// Never destroyed: other threads may still log while the host exits.
sink_slot& current_sink() {
  static auto& slot = *new sink_slot;
  return slot;
}

}  // namespace

bool open_log_file(const std::string& path, uint32_t max_size, const log_sink_factory& make_sink) {
  if (current_sink().get()) return true;
  const auto sink = make_sink();
  if (!sink) return false;
  const bool another_thread_won = !current_sink().put_if_empty(sink);
  return another_thread_won || sink->open(path, max_size, log_filter);
}

std::shared_ptr<log_sink> get_log_sink() { return current_sink().get(); }

void stop_log_service() { current_sink().take(); }

bool write_log(LogLevel level, const char* text) {
  const auto sink = current_sink().get();
  if (sink) sink->write(level, text);
  return sink != nullptr;
}

int set_log_file(const std::string& path, uint32_t max_size) {
  const auto sink = current_sink().get();
  return sink ? sink->set_file(path, max_size) : 0;
}

void set_log_filter(uint32_t filter) {
  log_filter = filter;
  if (const auto sink = current_sink().get()) sink->set_filter(filter);
}

void flush_log() {
  if (const auto sink = current_sink().get()) sink->flush();
}

}  // namespace sorvan
