/*
 * Adapts the media library's trace service to the engine's log sink. Each call goes straight to
 * the service, with strings passed as C strings, and the only state is the reference to that
 * service.
 */
#pragma once

#include <cstdint>
#include <string>

#include "commons/log/log_service.h"
#include "sorvan/media/trace_service.h"

namespace sorvan {

// Writes the log through a trace service of the media library, which it owns.
class TraceSink final : public log_sink {
 public:
  explicit TraceSink(ITraceService& service) : service_(service) {}

  ~TraceSink() override {
    // Stopped while it is still ours, since it must not be touched after release().
    service_.stop();
    service_.release();
  }

  // A copy would stop and release the same service a second time.
  TraceSink(const TraceSink&) = delete;
  TraceSink& operator=(const TraceSink&) = delete;

  bool open(const std::string& path, uint32_t maxSize, uint32_t filter) override {
    return service_.open(path.c_str(), maxSize, filter);
  }
  int set_file(const std::string& path, uint32_t maxSize) override { return service_.setFile(path.c_str(), maxSize); }
  void set_filter(uint32_t filter) override { service_.setFilter(filter); }
  void write(LogLevel level, const char* text) override { service_.write(static_cast<int>(level), kModule, kId, text); }
  void flush() override { service_.flush(); }

  void setCallback(ITraceCallback& callback) { service_.setCallback(&callback); }

 private:
  // Every line goes out under this one module and id.
  static constexpr int kModule = 0x100;
  static constexpr int kId = -1;

  ITraceService& service_;
};

}  // namespace sorvan
