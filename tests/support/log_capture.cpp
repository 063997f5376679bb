/*
 * Keeps what the process logs in memory, so that a test can read and count it. The constructor
 * gives the log service a factory that hands out the one Sink; its lines pile up under a mutex,
 * and each query copies out the matching ones before it counts them.
 */
#include "tests/support/log_capture.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "commons/log/log_service.h"

namespace sorvan::test {
namespace {

constexpr uint32_t kEveryLevel = ~0U;

int countContaining(const std::vector<std::string>& lines, std::string_view text) {
  // A line counts once, however often it holds `text`.
  return static_cast<int>(
      std::ranges::count_if(lines, [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

}  // namespace

class LogCapture::Sink : public log_sink {
 public:
  bool open(const std::string&, uint32_t, uint32_t) override { return true; }
  int set_file(const std::string&, uint32_t) override { return 0; }
  void set_filter(uint32_t) override {}
  void flush() override {}

  void write(LogLevel level, const char* text) override {
    const std::lock_guard lock(mutex_);
    lines_.emplace_back(static_cast<uint32_t>(level), text);
  }

  std::vector<std::string> lines(uint32_t levels) const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> matching;
    for (const auto& [level, text] : lines_) {
      // Levels are compared as bits: a line of level 4 passes a mask of 4 or kEveryLevel, but not
      // 2, as 4 & 2 is 0.
      if ((level & levels) != 0) matching.push_back(text);
    }
    return matching;
  }

  void clear() {
    const std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<uint32_t, std::string>> lines_;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
  stop_log_service();
  open_log_file("", 0, [this] { return sink_; });
  set_log_filter(kEveryLevel);
}

LogCapture::~LogCapture() {
  // The factory reads `sink_` through `this`, so the service must stop before the members go.
  stop_log_service();
  set_log_filter(kDefaultLogFilter);
}

std::vector<std::string> LogCapture::lines() const { return sink_->lines(kEveryLevel); }
std::vector<std::string> LogCapture::lines(LogLevel level) const { return sink_->lines(static_cast<uint32_t>(level)); }

int LogCapture::count(std::string_view text) const { return countContaining(lines(), text); }
int LogCapture::count(LogLevel level, std::string_view text) const { return countContaining(lines(level), text); }

void LogCapture::clear() { sink_->clear(); }

}  // namespace sorvan::test
