#pragma once

#include <string>

namespace sorvan {

// One engine's share in the process's log service. The first opens the file, and the last stops the service.
class LogServiceShare {
 public:
  // Where the service cannot be opened, lines go nowhere.
  explicit LogServiceShare(const std::string& dataDir);
  ~LogServiceShare();

  LogServiceShare(const LogServiceShare&) = delete;
  LogServiceShare& operator=(const LogServiceShare&) = delete;
};

}  // namespace sorvan
