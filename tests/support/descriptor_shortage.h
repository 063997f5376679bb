#pragma once

#include <sys/resource.h>
#include <unistd.h>

namespace sorvan::test {

// The number that the next descriptor to be opened will have.
inline int nextDescriptor() {
  const int descriptor = dup(STDERR_FILENO);
  close(descriptor);
  return descriptor;
}

// While it lives, the process can open at most `spare` more descriptors.
class DescriptorShortage {
 public:
  explicit DescriptorShortage(rlim_t spare) {
    getrlimit(RLIMIT_NOFILE, &usual_);
    const rlimit tight{.rlim_cur = nextDescriptor() + spare, .rlim_max = usual_.rlim_max};
    setrlimit(RLIMIT_NOFILE, &tight);
  }
  ~DescriptorShortage() { setrlimit(RLIMIT_NOFILE, &usual_); }

  DescriptorShortage(const DescriptorShortage&) = delete;
  DescriptorShortage& operator=(const DescriptorShortage&) = delete;

 private:
  rlimit usual_{};
};

auto withSpareDescriptors(rlim_t spare, const auto& action) {
  const DescriptorShortage shortage(spare);
  return action();
}

}  // namespace sorvan::test
