#include "commons/log/log.h"

#include <array>
#include <cstdarg>
#include <cstdio>

#include "commons/log/log_service.h"

namespace sorvan {

void log(LogLevel level, const char* format, ...) {
  if (!is_log_enabled(level)) return;

  std::array<char, kMaxLogLineLength + 1> line;
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(line.data(), line.size(), format, arguments);
  va_end(arguments);
  if (length >= 0) write_log(level, line.data());
}

}  // namespace sorvan
