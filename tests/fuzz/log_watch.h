#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "commons/log/log_service.h"

namespace sorvan::test::fuzz {

// The process's log sink. It keeps nothing and opens no file, whatever it is told.
class LogWatch final : public log_sink {
 public:
  explicit LogWatch(std::string_view soughtText) : soughtText_(soughtText) {}

  bool sawSoughtText() const { return sawSoughtText_; }

  bool open(const std::string&, uint32_t, uint32_t) override { return true; }
  int set_file(const std::string&, uint32_t) override { return 0; }
  void set_filter(uint32_t) override {}
  void flush() override {}

  void write(LogLevel level, const char* text) override {
    static const bool isShown = std::getenv("SORVAN_FUZZ_LOG") != nullptr;
    if (isShown) std::fprintf(stderr, "%s\n", text);
    const std::string_view line = text;
    if (!soughtText_.empty() && line.find(soughtText_) != line.npos) sawSoughtText_ = true;
    // The library survives an exception, but has dropped its work half done.
    if (level == LogLevel::error && line.find(": uncaught exception") != line.npos) {
      std::fprintf(stderr, "%s\n", text);
      std::abort();
    }
  }

 private:
  std::string_view soughtText_;
  std::atomic<bool> sawSoughtText_ = false;
};

}  // namespace sorvan::test::fuzz
