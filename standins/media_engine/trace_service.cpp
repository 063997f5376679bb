#include "standins/media_engine/trace_service.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <utility>

#include "sorvan/error_code.h"

namespace sorvan::standin {
namespace {

constexpr long kNsPerMs = 1'000'000;

// UTC time, thread and level.
std::string decoration(int level) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm utc{};
  gmtime_r(&now.tv_sec, &utc);
  std::array<char, 64> text{};
  const size_t used = std::strftime(text.data(), text.size(), "%F %T", &utc);
  std::snprintf(&text[used], text.size() - used, ".%03ld %d %03x ", now.tv_nsec / kNsPerMs, gettid(), level);
  return text.data();
}

}  // namespace

bool TraceService::open(const char* path, uint32_t maxSize, uint32_t filter) {
  setFilter(filter);
  return setFile(path, maxSize) == kOk;
}

void TraceService::stop() {
  const std::lock_guard lock(mutex_);
  if (file_ >= 0) close(std::exchange(file_, -1));
}

int TraceService::setFile(const char* path, uint32_t maxSize) {
  const std::lock_guard lock(mutex_);
  if (!switchTo(path)) return -kErrFailed;
  path_ = path;
  maxSize_ = maxSize;
  return kOk;
}

void TraceService::write(int level, int, int, const char* text) {
  if ((static_cast<uint32_t>(level) & filter_) == 0) return;
  std::string line = decoration(level) + text + '\n';
  append(line);
  line.pop_back();
  if (ITraceCallback* callback = callback_) callback->onTrace(level, line.c_str(), static_cast<int>(line.size()));
}

void TraceService::append(std::string_view line) {
  const std::lock_guard lock(mutex_);
  if (file_ < 0 || line.size() > maxSize_) return;
  if (isRegularFile_ && size_ + line.size() > maxSize_) {
    std::rename(path_.c_str(), (path_ + ".1").c_str());
    if (!switchTo(path_) || size_ + line.size() > maxSize_) return;
  }
  if (const ssize_t written = ::write(file_, line.data(), line.size()); written > 0) size_ += written;
}

// A file that cannot be opened leaves the present one in use.
bool TraceService::switchTo(const std::string& path) {
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, S_IRUSR | S_IWUSR);
  if (file < 0) return false;
  if (file_ >= 0) close(file_);
  file_ = file;
  struct stat status {};
  isRegularFile_ = fstat(file, &status) == 0 && S_ISREG(status.st_mode);
  size_ = status.st_size;
  return true;
}

}  // namespace sorvan::standin
