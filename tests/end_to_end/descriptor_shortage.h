#pragma once

#include <sys/resource.h>
#include <unistd.h>

namespace sorvan::test {

// While it lives, the process can open at most `spare` more descriptors.
class DescriptorShortage {
 public:
  explicit DescriptorShortage(rlim_t spare) {
    const int firstFree = dup(STDERR_FILENO);
    close(firstFree);
    getrlimit(RLIMIT_NOFILE, &usual_);
    const rlimit tight{.rlim_cur = firstFree + spare, .rlim_max = usual_.rlim_max};
    setrlimit(RLIMIT_NOFILE, &tight);
  }
  ~DescriptorShortage() { setrlimit(RLIMIT_NOFILE, &usual_); }

  DescriptorShortage(const DescriptorShortage&) = delete;
  DescriptorShortage& operator=(const DescriptorShortage&) = delete;

 private:
  rlimit usual_{};
};

}  // namespace sorvan::test
