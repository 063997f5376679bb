#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "commons/log/log_service.h"
#include "commons/time/clock.h"

namespace sorvan::test {

// What happened, and when in the call. It is the engines' log sink too, so that their lines can be read in between.
class Story : public log_sink {
 public:
  // A story with the log is long, and is printed as it goes.
  explicit Story(bool withLog) : withLog_(withLog) { text_.reserve(kRoom); }

  std::chrono::seconds elapsed() const { return std::chrono::seconds((tick_ms() - start_) / kMsPerSecond); }

  void tell(std::string_view what) {
    const auto ms = static_cast<unsigned>(tick_ms() - start_);
    char time[sizeof "99999:59.999  "];
    std::snprintf(time, sizeof time, "%3u:%02u.%03u  ", ms / 60'000, ms / 1000 % 60, ms % 1000);
    if (withLog_) {
      std::printf("%s%.*s\n", time, static_cast<int>(what.size()), what.data());
      return;
    }
    if (text_.size() + sizeof time + what.size() > kRoom) text_.erase(0, text_.find('\n', kRoom / 2) + 1);
    text_.append(time).append(what).push_back('\n');
  }

  void print() const { std::fputs(text_.c_str(), stdout); }

  void write(LogLevel, const char* text) override {
    if (withLog_) tell(std::string("    | ") + text);
  }
  bool open(const std::string&, uint32_t, uint32_t) override { return true; }
  int set_file(const std::string&, uint32_t) override { return 0; }
  void set_filter(uint32_t) override {}
  void flush() override {}

 private:
  // Taken at the start, or the story would pass for a leak. It holds several hours.
  static constexpr size_t kRoom = 1 << 20;

  const bool withLog_;
  const uint64_t start_ = tick_ms();
  std::string text_;
};

}  // namespace sorvan::test
