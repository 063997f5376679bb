#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "commons/log/log.h"

namespace sorvan::test {

// Is the process's log sink while it lives, with every level on.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();

  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  std::vector<std::string> lines(LogLevel level) const;

  // How many lines, of any level or of one, contain `text`.
  int count(std::string_view text) const;
  int count(LogLevel level, std::string_view text) const;

  void clear();

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
};

}  // namespace sorvan::test
