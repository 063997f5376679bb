#pragma once

#include <pthread.h>

#include <cstddef>

namespace sorvan::test {

// While this lives, new threads ask for a stack of that size.
class ThreadStackSize {
 public:
  // More than any address space, so that no thread starts.
  static constexpr size_t kImpossible = size_t{1} << 60;

  explicit ThreadStackSize(size_t size) : usual_(exchange(size)) {}
  ~ThreadStackSize() { exchange(usual_); }

  ThreadStackSize(const ThreadStackSize&) = delete;
  ThreadStackSize& operator=(const ThreadStackSize&) = delete;

 private:
  static size_t exchange(size_t size) {
    pthread_attr_t defaults;
    pthread_getattr_default_np(&defaults);
    size_t before = 0;
    pthread_attr_getstacksize(&defaults, &before);
    pthread_attr_setstacksize(&defaults, size);
    pthread_setattr_default_np(&defaults);
    pthread_attr_destroy(&defaults);
    return before;
  }

  const size_t usual_;
};

}  // namespace sorvan::test
