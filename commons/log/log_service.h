#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "commons/log/log.h"

namespace sorvan {

// Where the process's log lines go. It owns the file, its size limit and the decoration of each line, and is called
// from several threads at once. Destroying it stops it.
class log_sink {
 public:
  virtual ~log_sink() = default;

  virtual bool open(const std::string& path, uint32_t max_size, uint32_t filter) = 0;
  virtual int set_file(const std::string& path, uint32_t max_size) = 0;
  virtual void set_filter(uint32_t filter) = 0;
  virtual void write(LogLevel level, const char* text) = 0;
  virtual void flush() = 0;
};

inline constexpr uint32_t kMaxLogFileSize = 0x40000;

// Returns null when no sink can be had.
using log_sink_factory = std::function<std::shared_ptr<log_sink>()>;

// Makes a sink and opens it on `path`, unless one exists already. A sink that could not open its file is kept, since
// set_log_file() may yet give it one.
bool open_log_file(const std::string& path, uint32_t max_size, const log_sink_factory& make_sink);

// Null when there is none.
std::shared_ptr<log_sink> get_log_sink();

// Lines are lost from now on. A thread that is writing one just now finishes it before the sink goes.
void stop_log_service();

// Without a sink these pass nothing on, and return false or 0.
bool write_log(LogLevel level, const char* text);
int set_log_file(const std::string& path, uint32_t max_size);
void set_log_filter(uint32_t filter);
void flush_log();

}  // namespace sorvan
