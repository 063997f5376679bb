#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "sorvan/media/trace_service.h"

namespace sorvan::standin {

// Appends each line at once. A file that is full becomes "<path>.1", and a new one begins.
class TraceService final : public ITraceService {
 public:
  void release() override { delete this; }
  bool open(const char* path, uint32_t maxSize, uint32_t filter) override;
  void stop() override;
  int setFile(const char* path, uint32_t maxSize) override;
  void setCallback(ITraceCallback* callback) override { callback_ = callback; }
  void setFilter(uint32_t filter) override { filter_ = filter; }
  void write(int level, int module, int id, const char* text) override;
  void flush() override {}

 private:
  void append(std::string_view line);
  bool switchTo(const std::string& path);

  std::atomic<uint32_t> filter_ = 0;
  std::atomic<ITraceCallback*> callback_ = nullptr;

  std::mutex mutex_;
  std::string path_;
  int file_ = -1;
  bool isRegularFile_ = false;  // a device or a pipe has no size, and is not ours to rename
  size_t size_ = 0;
  size_t maxSize_ = 0;
};

}  // namespace sorvan::standin
