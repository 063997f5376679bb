#include "commons/platform/thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <system_error>
#include <utility>

#include "sorvan/error_code.h"

namespace sorvan {

std::thread try_start_thread(std::function<void()> body) {
  try {
    return std::thread(std::move(body));
  } catch (const std::system_error&) {
    return {};
  }
}

void set_thread_name(std::string_view name) {
  // The kernel refuses a longer name rather than cutting it.
  constexpr size_t kMaxLength = 15;
  std::array<char, kMaxLength + 1> text{};
  name.copy(text.data(), kMaxLength);
  pthread_setname_np(pthread_self(), text.data());
}

int set_thread_priority(ThreadPriority level) {
  static constexpr std::array kNiceness = {10, 5, 0, -5, -10, -20};
  const auto index = static_cast<size_t>(level);
  // Given a thread's id, Linux changes that thread alone.
  return index < kNiceness.size() && setpriority(PRIO_PROCESS, gettid(), kNiceness[index]) == 0 ? 0 : -kErrNetworkDown;
}

}  // namespace sorvan
