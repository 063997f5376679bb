#pragma once

#include <chrono>
#include <cstdio>
#include <string>

namespace sorvan::standin {

// Shows what happens, as it happens. For any thread.
class Timeline {
 public:
  void tell(const char* who, const std::string& what) const {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    std::printf("%7.3f s  %-6s %s\n", elapsed.count(), who, what.c_str());
    std::fflush(stdout);
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace sorvan::standin
